#pragma once

#include "dsp/PostChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Helpers shared by the post-chain stage tests.
namespace AudioTestHelpers
{
// Runs the chain over [start, end) in slices of at most 1024 samples, as the processor does.
inline void runInSlices(PostChain& chain, juce::AudioBuffer<float>& buffer, const PostChainParams& params,
                        int start = 0, int end = -1)
{
    if (end < 0)
        end = buffer.getNumSamples();
    for (int pos = start; pos < end; pos += PostChain::maxBlockSize)
    {
        const auto length = juce::jmin(PostChain::maxBlockSize, end - pos);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, length);
        chain.process(view, params);
    }
}

inline float maxAbsDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax(worst, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return worst;
}
} // namespace AudioTestHelpers
