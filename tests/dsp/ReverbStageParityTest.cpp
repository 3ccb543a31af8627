// The reverb stage against a plain model of it that takes one sample at a time through every branch: the
// stage's loops per character and channel count must give the same bits, through type switches, mono
// blocks, odd block lengths and parameter moves.
#include "dsp/IntegerDelay.h"
#include "dsp/ReverbStage.h"
#include "dsp/StereoReverbEngine.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using AudioTestHelpers::bitwiseEqual;

// Keeps the whole state of the reference between blocks. Operations and their order matter as much
// as the formulas: regrouping a float expression here can change the last bit and break the
// comparison.
struct PlainReverbStage
{
    double rate = 48000.0;
    StereoReverbEngine engine;
    // Holds up to 60 ms, more than the 25 ms that hall asks for.
    IntegerDelay preDelay;
    // The low-pass state of each channel's tone filter, carried from block to block.
    float tone[2] = {0.0f, 0.0f};
    float envelope = 0.0f;
    // Samples since the envelope was last above 0.03. The huge start value is beyond any hold
    // length, so the gate begins shut; at this size adding 1 to a float no longer changes it.
    float holdCount = 1.0e9f;
    // Samples since the last trigger, started just as high so that the ramp is at zero until the
    // first one.
    float nonLinearCount = 1.0e9f;
    float gateGain = 0.0f;
    // True while a new non-linear tail may start; cleared by a trigger and set again once the
    // envelope is below 0.02.
    bool armed = true;
    // Starts at -1 so that the first block counts as a type change and clears the state.
    std::int32_t lastType = -1;

    explicit PlainReverbStage(double fs) : rate(fs)
    {
        engine.setParameters(ReverbStage::engineSettings(ReverbType::plate, 0.5f, 0.5f));
        engine.setSampleRate(rate);
        engine.reset();
        preDelay.prepare(static_cast<int>(0.06 * rate));
    }

    void resetGate()
    {
        tone[0] = tone[1] = 0.0f;
        envelope = 0.0f;
        holdCount = 1.0e9f;
        nonLinearCount = 1.0e9f;
        gateGain = 0.0f;
        armed = true;
    }

    // Advances the gate by one sample and returns its smoothed gain. It must run once per sample,
    // not once per channel, because each call moves the counters. The hold and length are in
    // samples.
    float gain(std::int32_t type, float peak, float decay, float smoothing, float hold, float length)
    {
        // Rises at once to a new peak and falls exponentially after it.
        envelope = juce::jmax(envelope * decay, peak);
        float target = 0.0f;
        if (type == ReverbType::gated)
        {
            holdCount = envelope > 0.03f ? 0.0f : holdCount + 1.0f;
            target = holdCount < hold ? 1.0f : 0.0f;
        }
        else
        {
            // The gap between the 0.06 trigger and the 0.02 re-arm level keeps a steady or
            // slightly wavering input from starting tail after tail.
            if (envelope > 0.06f && armed)
            {
                nonLinearCount = 0.0f;
                armed = false;
            }
            if (envelope < 0.02f)
                armed = true;
            nonLinearCount += 1.0f;
            // At size 0.5 and 48 kHz the length is 31200 samples, so a count of 7800 gives 0.75.
            // The lower limit holds the target at zero once the tail is over.
            target = juce::jmax(0.0f, 1.0f - nonLinearCount / length);
        }
        gateGain += (target - gateGain) * smoothing;
        return gateGain;
    }

    void process(juce::AudioBuffer<float>& block, const PostChainParams& p)
    {
        const auto type = juce::jlimit<std::int32_t>(ReverbType::plate, ReverbType::gated, p.reverbType);
        // Compares limited types, so going from 3 to 4 is no change and keeps the tail.
        if (type != lastType)
        {
            engine.reset();
            preDelay.reset();
            resetGate();
            lastType = type;
        }
        const auto size = juce::jlimit(0.0f, 1.0f, p.reverbSize);
        const auto mix = juce::jlimit(0.0f, 1.0f, p.reverbMix);
        engine.setParameters(
            ReverbStage::engineSettings(type, size, juce::jlimit(0.0f, 1.0f, p.reverbDamping)));

        const auto fs = static_cast<float>(rate);
        const auto twoPi = juce::MathConstants<float>::twoPi;
        // One-pole coefficients for corners at 180 Hz and 6 kHz, about 0.023 and 0.54 at 48 kHz.
        const auto plate = 1.0f - std::exp(-twoPi * 180.0f / fs);
        const auto hall = 1.0f - std::exp(-twoPi * 6000.0f / fs);
        const auto decay = std::exp(-1.0f / (0.02f * fs));
        const auto smoothing = 1.0f - std::exp(-1.0f / (0.005f * fs));
        const auto hold = (0.08f + 0.6f * size) * fs;
        const auto length = (0.15f + size) * fs;
        // A mix of 1 gives 0.6 wet and 0.7 dry; a mix of 0 gives no wet and a dry gain of exactly
        // 1.
        const auto wetGain = 0.6f * mix;
        const auto dryGain = 1.0f - 0.3f * mix;
        if (type == ReverbType::hall)
            preDelay.setDelay(static_cast<int>(
                std::floor(juce::jlimit(0.0f, static_cast<float>(preDelay.getMaximumDelay()), 0.025f * fs))));

        const auto channels = juce::jmin(block.getNumChannels(), 2);
        const auto n = block.getNumSamples();
        // The reverb runs on a copy because the gate and the dry part still need the untouched
        // input afterwards.
        juce::AudioBuffer<float> wet(channels, n);
        for (int c = 0; c < channels; ++c)
        {
            wet.copyFrom(c, 0, block, c, 0, n);
            if (type == ReverbType::hall)
                preDelay.process(c, wet.getWritePointer(c), n);
        }
        if (channels == 2)
            engine.processStereo(wet.getWritePointer(0), wet.getWritePointer(1), n);
        else
            engine.processMono(wet.getWritePointer(0), n);

        for (int i = 0; i < n; ++i)
        {
            auto t = 1.0f;
            if (type == ReverbType::nonLinear || type == ReverbType::gated)
            {
                // The detector reads the louder channel of the dry input, and must do so before
                // the loop below overwrites this sample.
                auto peak = 0.0f;
                for (int c = 0; c < channels; ++c)
                    peak = juce::jmax(peak, std::abs(block.getSample(c, i)));
                t = gain(type, peak, decay, smoothing, hold, length);
            }
            for (int c = 0; c < channels; ++c)
            {
                auto w = wet.getSample(c, i);
                auto& s = tone[c];
                // Plate subtracts the low-passed signal and so becomes a high-pass; hall keeps the
                // low-passed signal itself.
                if (type == ReverbType::plate)
                {
                    s += (w - s) * plate;
                    w -= s;
                }
                else if (type == ReverbType::hall)
                {
                    s += (w - s) * hall;
                    w = s;
                }
                block.setSample(c, i, w * t * wetGain + block.getSample(c, i) * dryGain);
            }
        }
    }
};

// Bursts of noise with silences between them, so the gates open, hold and close.
juce::AudioBuffer<float> bursts(int channels, int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer(channels, length);
    // Noise fills samples 0 to 2999, then 6000 samples are silent, and so on. Both channels draw
    // from one generator in turn, so their noise differs.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, (i / 3000) % 3 == 0 ? 0.7f * noise(rng) : 0.0f);
    return buffer;
}

// The settings for block `b`: the character changes every seventh block, the size and mix drift.
PostChainParams paramsForBlock(int b)
{
    PostChainParams p;
    p.reverbOn = true;
    // Runs through 0 to 4, where 4 is above the highest type and tests the limiting. Block 23, for
    // example, gets type 3, size 0.1, damping 0.45 and mix 0.4.
    p.reverbType = (b / 7) % 5;
    p.reverbSize = 0.1f * static_cast<float>(b % 11);
    p.reverbDamping = 0.3f + 0.05f * static_cast<float>(b % 5);
    p.reverbMix = b % 13 == 0 ? 1.0f : 0.4f;
    return p;
}

void expectSameAsPlain(int channels, double fs, int blockSize)
{
    const auto length = 40000;
    auto fast = bursts(channels, length, 5);
    auto plain = fast;
    ReverbStage stage;
    stage.prepare(fs);
    PlainReverbStage reference(fs);
    AudioTestHelpers::runSideBySide(stage, fast, reference, plain, blockSize, paramsForBlock);
    EXPECT_TRUE(bitwiseEqual(fast, plain));
    // Rebuilds the input from the same seed to show that the audio was changed; two stages that
    // did nothing would also match each other.
    EXPECT_FALSE(bitwiseEqual(fast, bursts(channels, length, 5)));
}
} // namespace

TEST(ReverbStageParity, StereoAndMonoMatchThePlainFormBitForBit)
{
    const AudioTestHelpers::RunShape cases[] = {
        {2, 48000.0, 512}, {2, 44100.0, 37}, {1, 48000.0, 512}, {1, 96000.0, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.describe());
        expectSameAsPlain(c.channels, c.rate, c.blockSize);
    }
}
