#pragma once

#include "dsp/AnalysisRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// What the audio thread leaves for the editor: the scan position, the level peaks and the recent signal.
// The peaks and rings are fed only while at least one reader exists (an open editor holds one), which
// spares the audio thread their work when nothing reads them.
class EditorFeed
{
public:
    std::atomic<float> scanPosition{0.0f};
    std::atomic<int> playingFrame{0}; // of a picture sequence, from 0
    std::array<std::atomic<float>, 2> inputPeak{};
    std::array<std::atomic<float>, 2> outputPeak{};
    AnalysisRing inputTap;
    AnalysisRing outputTap;

    class TapReader
    {
    public:
        explicit TapReader(EditorFeed& feed) noexcept : owner(feed) { owner.readers.fetch_add(1); }
        ~TapReader() { owner.readers.fetch_sub(1); }

    private:
        EditorFeed& owner;
        JUCE_DECLARE_NON_COPYABLE(TapReader)
    };

    bool isRead() const noexcept { return readers.load(std::memory_order_relaxed) > 0; }

    // Audio thread.
    void feedInput(const juce::AudioBuffer<float>& block) noexcept
    {
        feedPeaks(block, inputPeak);
        feedRing(block, inputTap);
    }
    void feedOutput(const juce::AudioBuffer<float>& block) noexcept
    {
        feedRing(block, outputTap);
        feedPeaks(block, outputPeak);
    }

private:
    std::atomic<int> readers{0};
};
