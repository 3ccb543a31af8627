// The block-wise reverb engine against the framework's juce::dsp::Reverb, fed the same signals and the same
// parameter changes: the difference must stay below -120 dB of the framework's peak.
#include "dsp/ReverbStage.h"
#include "dsp/StereoReverbEngine.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

namespace
{
using AudioTestHelpers::minus120dB;
const std::vector<double> rates{44100.0, 48000.0, 96000.0};
const std::vector<int> blockSizes{37, 64, 512, 1024};
using AudioTestHelpers::allReverbTypes;

// Noise bursts (uncorrelated, then left only), an impulse and silence between them, over two seconds.
juce::AudioBuffer<float> testSignal(int channels, double rate, unsigned seed)
{
    const auto length = static_cast<int>(2.0 * rate);
    const auto at = [rate](double seconds) { return static_cast<int>(seconds * rate); };
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);

    juce::AudioBuffer<float> buffer(channels, length);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < at(0.12); ++i)
            buffer.setSample(c, i, 0.8f * noise(rng));
    buffer.setSample(0, at(0.5), 1.0f);
    for (int i = at(0.9); i < at(1.0); ++i)
        buffer.setSample(0, i, 0.5f * noise(rng));
    for (int c = 0; c < channels; ++c)
        for (int i = at(1.55); i < at(1.6); ++i)
            buffer.setSample(c, i, noise(rng));
    return buffer;
}

// What the engines are told at a point of the run: the character's settings moving in size and damping, then
// other levels and width, a frozen stretch, and back.
juce::Reverb::Parameters settingsAt(std::int32_t type, double seconds)
{
    const auto late = seconds > 0.3;
    auto p = ReverbStage::engineSettings(type, late ? 0.9f : 0.2f, late ? 0.85f : 0.1f);
    if (seconds > 0.7 && seconds < 1.3)
    {
        p.wetLevel = 0.5f;
        p.dryLevel = 0.4f;
        p.width = 0.35f;
    }
    if (seconds > 1.05 && seconds < 1.25)
        p.freezeMode = 1.0f;
    return p;
}

struct Run
{
    float difference = 0.0f;
    float peak = 0.0f;
};

// One block of each buffer through its engine, as the stage would hand it over.
void processBoth(StereoReverbEngine& engine, juce::dsp::Reverb& framework, juce::AudioBuffer<float>& ours,
                 juce::AudioBuffer<float>& reference, int pos, int n, int channels)
{
    auto* const* a = ours.getArrayOfWritePointers();
    if (channels == 2)
        engine.processStereo(a[0] + pos, a[1] + pos, n);
    else
        engine.processMono(a[0] + pos, n);

    juce::dsp::AudioBlock<float> block(reference.getArrayOfWritePointers(), static_cast<size_t>(channels),
                                       static_cast<size_t>(pos), static_cast<size_t>(n));
    framework.process(juce::dsp::ProcessContextReplacing<float>(block));
}

// Renders in blocks as ReverbStage does: parameters set before every block, a reset at 1.4 s and a fresh
// prepare at the same rate at 1.7 s, both after new parameters.
Run compare(double rate, int blockSize, std::int32_t type, int channels)
{
    auto ours = testSignal(channels, rate, 5);
    auto reference = ours;

    StereoReverbEngine engine;
    juce::dsp::Reverb framework;
    const juce::dsp::ProcessSpec spec{rate, static_cast<juce::uint32>(blockSize),
                                      static_cast<juce::uint32>(channels)};
    engine.setParameters(settingsAt(type, 0.0));
    engine.setSampleRate(rate);
    engine.reset();
    framework.setParameters(settingsAt(type, 0.0));
    framework.prepare(spec);
    framework.reset();

    auto resetDone = false;
    auto prepareDone = false;
    for (int pos = 0; pos < ours.getNumSamples(); pos += blockSize)
    {
        const auto n = juce::jmin(blockSize, ours.getNumSamples() - pos);
        const auto seconds = pos / rate;
        const auto p = settingsAt(type, seconds);
        engine.setParameters(p);
        framework.setParameters(p);
        if (seconds > 1.4 && !resetDone)
        {
            engine.reset();
            framework.reset();
            resetDone = true;
        }
        if (seconds > 1.7 && !prepareDone)
        {
            engine.setSampleRate(rate);
            framework.prepare(spec);
            prepareDone = true;
        }

        processBoth(engine, framework, ours, reference, pos, n, channels);
    }

    Run run;
    run.difference = AudioTestHelpers::maxAbsDifference(ours, reference);
    for (int c = 0; c < channels; ++c)
        run.peak = juce::jmax(run.peak, reference.getMagnitude(c, 0, reference.getNumSamples()));
    return run;
}

void report(const char* what, float worstRatio)
{
    std::cout << "largest " << what << " difference: " << worstRatio << " of the reference's peak";
    if (worstRatio > 0.0f)
        std::cout << " (" << 20.0f * std::log10(worstRatio) << " dB)";
    std::cout << "\n";
}
} // namespace

// Stereo at every block size, mono (the framework's mono path) at the shortest and longest.
TEST(StereoReverbEngine, MatchesTheFrameworkReverbInStereoAndMono)
{
    struct Layout
    {
        const char* name;
        int channels;
        std::vector<int> sizes;
    };
    for (const auto& layout : {Layout{"stereo", 2, blockSizes}, Layout{"mono", 1, {37, 1024}}})
    {
        auto worst = 0.0f;
        for (const auto rate : rates)
            for (const auto blockSize : layout.sizes)
                for (const auto type : allReverbTypes)
                {
                    const auto run = compare(rate, blockSize, type, layout.channels);
                    ASSERT_GT(run.peak, 0.1f);
                    EXPECT_LT(run.difference, run.peak * minus120dB)
                        << layout.name << ", " << rate << " Hz, blocks of " << blockSize << ", type " << type;
                    worst = juce::jmax(worst, run.difference / run.peak);
                }
        report(layout.name, worst);
    }
}

// A host may change the channel count between blocks: the mono path shares the left channel's tank and leaves
// the cross-feed gain's ramp alone, so the width changes in both kinds of stretch.
TEST(StereoReverbEngine, MonoBlocksBetweenStereoBlocksMatchTheFramework)
{
    const auto rate = 48000.0;
    auto ours = testSignal(2, rate, 9);
    auto reference = ours;

    StereoReverbEngine engine;
    juce::dsp::Reverb framework;
    auto narrow = ReverbStage::engineSettings(ReverbType::hall, 0.7f, 0.4f);
    narrow.width = 0.2f;
    const auto wide = ReverbStage::engineSettings(ReverbType::plate, 0.4f, 0.6f);
    engine.setParameters(wide);
    engine.setSampleRate(rate);
    framework.setParameters(wide);
    framework.prepare({rate, 512, 2});

    const auto blockSize = 512;
    int block = 0;
    for (int pos = 0; pos < ours.getNumSamples(); pos += blockSize, ++block)
    {
        const auto n = juce::jmin(blockSize, ours.getNumSamples() - pos);
        const auto channels = (block / 5) % 2 == 1 ? 1 : 2;
        const auto& p = (block / 7) % 2 == 1 ? narrow : wide;
        engine.setParameters(p);
        framework.setParameters(p);
        processBoth(engine, framework, ours, reference, pos, n, channels);
    }

    const auto peak = reference.getMagnitude(0, 0, reference.getNumSamples());
    ASSERT_GT(peak, 0.1f);
    EXPECT_LT(AudioTestHelpers::maxAbsDifference(ours, reference), peak * minus120dB);
}
