#pragma once

#include "dsp/ReverbStage.h"

#include "AudioTestHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <string>
#include <vector>

// Parameters, runs, signals and the wet path's model, shared by the reverb stage tests.
namespace ReverbStageFixtures
{
inline constexpr float twoPi = juce::MathConstants<float>::twoPi;

inline PostChainParams reverbParams(std::int32_t type, float size = 0.5f, float damping = 0.5f,
                                    float mix = 1.0f)
{
    PostChainParams p;
    p.reverbOn = true;
    p.reverbType = type;
    p.reverbSize = size;
    p.reverbDamping = damping;
    p.reverbMix = mix;
    return p;
}

inline int samplesOf(double fs, double seconds)
{
    return static_cast<int>(std::lround(fs * seconds));
}

// Runs the stage over [start, end) in slices, as the processor does.
inline void run(ReverbStage& stage, juce::AudioBuffer<float>& buffer, const PostChainParams& params,
                int start = 0, int end = -1)
{
    AudioTestHelpers::runInSlices(stage, buffer, params, start, end);
}

inline juce::AudioBuffer<float> processed(double fs, const juce::AudioBuffer<float>& input,
                                          const PostChainParams& params)
{
    ReverbStage stage;
    stage.prepare(fs);
    juce::AudioBuffer<float> output(input);
    run(stage, output, params);
    return output;
}

// Noise of peak `level` over [start, end); the first sample sits at full level so envelopes start there.
inline void addNoise(juce::AudioBuffer<float>& buffer, int start, int end, float level, juce::int64 seed)
{
    juce::Random random(seed);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            buffer.setSample(c, i, i == start ? level : level * (2.0f * random.nextFloat() - 1.0f));
}

inline juce::AudioBuffer<float> silence(int channels, int samples)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    return buffer;
}

// The stage's wet part divided by its wet gain: what the reverb contributed after tone and gate.
inline std::vector<float> wetOf(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input,
                                int channel, float mix)
{
    const auto dryGain = 1.0f - 0.3f * mix;
    const auto wetGain = 0.6f * mix;
    std::vector<float> wet(static_cast<size_t>(output.getNumSamples()));
    for (int i = 0; i < output.getNumSamples(); ++i)
        wet[static_cast<size_t>(i)] =
            (output.getSample(channel, i) - input.getSample(channel, i) * dryGain) / wetGain;
    return wet;
}

// An independent model of the wet path before the gate: the framework reverb with the character's settings,
// "Hall" fed 25 ms late and low-passed at 6 kHz, "Plate" high-passed at 180 Hz.
inline std::vector<float> modelWet(std::int32_t type, float size, float damping, double fs,
                                   const juce::AudioBuffer<float>& input, int channel)
{
    juce::dsp::Reverb engine;
    engine.setParameters(ReverbStage::engineSettings(type, size, damping));
    engine.prepare({fs, 1024, 2});

    juce::AudioBuffer<float> wet(input.getNumChannels(), input.getNumSamples());
    wet.clear();
    const auto lag =
        type == ReverbType::hall ? static_cast<int>(std::floor(0.025f * static_cast<float>(fs))) : 0;
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = lag; i < input.getNumSamples(); ++i)
            wet.setSample(c, i, input.getSample(c, i - lag));

    for (int pos = 0; pos < wet.getNumSamples(); pos += 1024)
    {
        const auto length = juce::jmin(1024, wet.getNumSamples() - pos);
        juce::dsp::AudioBlock<float> block(wet.getArrayOfWritePointers(),
                                           static_cast<size_t>(wet.getNumChannels()),
                                           static_cast<size_t>(pos), static_cast<size_t>(length));
        engine.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    std::vector<float> out(static_cast<size_t>(wet.getNumSamples()));
    const auto fsf = static_cast<float>(fs);
    const auto cutoff = type == ReverbType::plate ? 180.0f : 6000.0f;
    const auto coefficient = 1.0f - std::exp(-twoPi * cutoff / fsf);
    auto lowpass = 0.0f;
    for (int i = 0; i < wet.getNumSamples(); ++i)
    {
        const auto w = wet.getSample(channel, i);
        lowpass += (w - lowpass) * coefficient;
        out[static_cast<size_t>(i)] =
            type == ReverbType::plate ? w - lowpass : (type == ReverbType::hall ? lowpass : w);
    }
    return out;
}

// Least-squares gain of `wet` against `model` over [start, start + length).
inline float gainOver(const std::vector<float>& wet, const std::vector<float>& model, int start, int length)
{
    double cross = 0.0;
    double energy = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        cross += static_cast<double>(wet[static_cast<size_t>(i)]) * model[static_cast<size_t>(i)];
        energy += static_cast<double>(model[static_cast<size_t>(i)]) * model[static_cast<size_t>(i)];
    }
    return static_cast<float>(cross / energy);
}

inline float peakOver(const std::vector<float>& signal, int start, int end)
{
    auto peak = 0.0f;
    for (int i = start; i < end; ++i)
        peak = juce::jmax(peak, std::abs(signal[static_cast<size_t>(i)]));
    return peak;
}

inline std::string describe(double fs, std::int32_t type, float size = 0.0f)
{
    return "fs " + std::to_string(fs) + " type " + std::to_string(type) + " size " + std::to_string(size);
}
} // namespace ReverbStageFixtures
