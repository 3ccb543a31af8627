#include "PostChain.h"

#include <cmath>

// Not the full four seconds here: prepare() allocates them again for the real rate, and clearing megabytes
// twice was a tenth of a short render's time.
PostChain::PostChain()
{
    prepare(sampleRate, 0.05, true);
}

void PostChain::prepare(double newSampleRate, bool realTime)
{
    prepare(newSampleRate, 4.0, realTime);
}

void PostChain::prepare(double newSampleRate, double longestEchoSeconds, bool realTime)
{
    sampleRate = newSampleRate;

    delayLine.prepare(static_cast<int>(longestEchoSeconds * sampleRate), realTime);

    reverb.prepare(sampleRate);
    eq.prepare(sampleRate);
    driveLowpass.fill(0.0f);
}

void PostChain::process(juce::AudioBuffer<float>& subBlock, const PostChainParams& params) noexcept
{
    jassert(subBlock.getNumSamples() <= maxSubBlock); // the drive's scratch holds no more
    const auto numChannels = juce::jmin(subBlock.getNumChannels(), 2);
    if (numChannels == 0)
        return;

    if (params.driveOn)
        processDrive(subBlock, numChannels, params);
    if (params.delayOn)
        processDelay(subBlock, numChannels, params);
    if (params.reverbOn)
        reverb.process(subBlock, params);
    if (params.eqOn)
        eq.process(subBlock, params.eqNodes);
}

void PostChain::processDrive(juce::AudioBuffer<float>& subBlock, int numChannels,
                             const PostChainParams& params) noexcept
{
    // Drive is held to its 0..1 range so that k >= 1 and the normalisation never divides by zero.
    const auto k = 1.0f + 30.0f * juce::jlimit(0.0f, 1.0f, params.drive);
    const auto normalise = 1.0f / std::tanh(k);
    const auto toneHz = juce::jmax(0.0f, params.driveToneHz);
    const auto a = std::exp(-juce::MathConstants<float>::twoPi * toneHz / static_cast<float>(sampleRate));
    const auto mix = params.driveMix;
    const auto numSamples = subBlock.getNumSamples();

    // The shaper has no memory, so it runs over the whole block first, as wide as the CPU allows.
    for (int c = 0; c < numChannels; ++c)
        kernels.driveShape(subBlock.getReadPointer(c), shaped[static_cast<size_t>(c)].data(), k, normalise,
                           numSamples);

    // The tone filter is one long dependency chain per channel; two channels side by side overlap their
    // latencies. Same arithmetic per sample either way; the states stay in locals so they stay in registers.
    const auto tone =
        [a, mix](float& lowpass, float* samples, const std::array<float, maxSubBlock>& in, int i)
    {
        const auto x = samples[i];
        lowpass = in[static_cast<size_t>(i)] * (1.0f - a) + a * lowpass;
        samples[i] = x + (lowpass - x) * mix;
    };
    if (numChannels == 2)
    {
        auto* left = subBlock.getWritePointer(0);
        auto* right = subBlock.getWritePointer(1);
        auto lowLeft = driveLowpass[0];
        auto lowRight = driveLowpass[1];
        for (int i = 0; i < numSamples; ++i)
        {
            tone(lowLeft, left, shaped[0], i);
            tone(lowRight, right, shaped[1], i);
        }
        driveLowpass = {lowLeft, lowRight};
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = subBlock.getWritePointer(c);
            auto lowpass = driveLowpass[static_cast<size_t>(c)];
            for (int i = 0; i < numSamples; ++i)
                tone(lowpass, samples, shaped[static_cast<size_t>(c)], i);
            driveLowpass[static_cast<size_t>(c)] = lowpass;
        }
    }
}

void PostChain::processDelay(juce::AudioBuffer<float>& subBlock, int numChannels,
                             const PostChainParams& params) noexcept
{
    // Milliseconds to samples divides by 1000 in double: 1 ms at 48 kHz must land on exactly 48 samples,
    // which a single-precision multiply by 0.001 misses by a few millionths.
    auto d = static_cast<float>(static_cast<double>(params.delayTimeMs) * sampleRate / 1000.0);
    const auto longest = static_cast<float>(4.0 * sampleRate - 1.0);
    // Pop-before-push needs at least one sample; NaN also lands there.
    d = d >= 1.0f ? juce::jmin(d, longest) : 1.0f;
    delayLine.setDelay(juce::jmin(d, static_cast<float>(delayLine.getMaximumDelay())));

    for (int c = 0; c < numChannels; ++c)
        delayLine.process(c, subBlock.getWritePointer(c), subBlock.getNumSamples(), params.delayFeedback,
                          params.delayMix);
}
