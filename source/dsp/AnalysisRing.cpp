/*
 * Passes recent audio and peak levels from the audio thread to readers without locks. The ring's
 * writer stores the samples first and then the new index, and a reader starts from that index and
 * counts back. The peaks are separate atomics that feedPeaks() only ever raises.
 */
#include "AnalysisRing.h"

AnalysisRing::AnalysisRing()
{
    for (auto& s : samples)
        s.store(0.0f, std::memory_order_relaxed);
}

void AnalysisRing::feed(const juce::AudioBuffer<float>& block) noexcept
{
    const int channels = block.getNumChannels();
    const int n = block.getNumSamples();
    if (channels == 0)
        return;

    const auto start = index.load(std::memory_order_relaxed);
    const auto scale = 1.0f / static_cast<float>(channels);
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += block.getSample(c, i);
        // The mask wraps the position because size is a power of two: from 16380, eight samples
        // fill slots 16380 to 16383 and then 0 to 3.
        samples[static_cast<size_t>((start + i) & (size - 1))].store(sum * scale, std::memory_order_relaxed);
    }
    index.store((start + n) & (size - 1), std::memory_order_release);
}

void AnalysisRing::readLatest(float* destination, int count) const noexcept
{
    const auto end = index.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        destination[i] =
            samples[static_cast<size_t>((end - count + i) & (size - 1))].load(std::memory_order_relaxed);
}

void feedPeaks(const juce::AudioBuffer<float>& block, std::array<std::atomic<float>, 2>& peaks) noexcept
{
    const int channels = std::min(block.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
    {
        const auto p = block.hasBeenCleared() ? 0.0f : block.getMagnitude(c, 0, block.getNumSamples());
        auto& stored = peaks[static_cast<size_t>(c)];
        if (p > stored.load(std::memory_order_relaxed))
            stored.store(p, std::memory_order_relaxed);
    }
}
