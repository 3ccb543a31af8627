#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// Recent mono samples for the editor: one writer (the audio thread), any number of lock-free readers.
class AnalysisRing
{
public:
    static constexpr int size = 16384;

    AnalysisRing();

    // Writes the channel average of the block.
    void feed(const juce::AudioBuffer<float>& block) noexcept;

    // The newest count samples (count <= size), oldest first.
    void readLatest(float* destination, int count) const noexcept;

    int writeIndex() const noexcept { return index.load(std::memory_order_acquire); }

private:
    std::array<std::atomic<float>, size> samples;
    std::atomic<int32_t> index{0};
};

// Raises each stored peak (channels 0 and 1) to the block's absolute peak when that is higher.
void feedPeaks(const juce::AudioBuffer<float>& block, std::array<std::atomic<float>, 2>& peaks) noexcept;

inline void feedRing(const juce::AudioBuffer<float>& block, AnalysisRing& ring) noexcept
{
    ring.feed(block);
}
