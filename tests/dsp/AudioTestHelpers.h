#pragma once

#include "dsp/EqCoefficients.h"
#include "dsp/PostChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Helpers shared by the post-chain stage tests.
namespace AudioTestHelpers
{
// Runs a stage (the chain or one of its parts) over [start, end) in slices of at most maxSubBlock samples, as
// the processor does.
template <typename Stage>
void runInSlices(Stage& chain, juce::AudioBuffer<float>& buffer, const PostChainParams& params, int start = 0,
                 int end = -1)
{
    if (end < 0)
        end = buffer.getNumSamples();
    for (int pos = start; pos < end; pos += maxSubBlock)
    {
        const auto length = juce::jmin(maxSubBlock, end - pos);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, length);
        chain.process(view, params);
    }
}

// Runs a stage and a model of it over their own copies of a signal in blocks of `blockSize`, block b with the
// settings settingsFor(b), so that a test can compare the two afterwards.
template <typename Stage, typename Model, typename Settings>
void runSideBySide(Stage& stage, juce::AudioBuffer<float>& stageOut, Model& model,
                   juce::AudioBuffer<float>& modelOut, int blockSize, Settings settingsFor)
{
    const auto channels = stageOut.getNumChannels();
    const auto length = stageOut.getNumSamples();
    int b = 0;
    for (int pos = 0; pos < length; pos += blockSize, ++b)
    {
        const auto n = juce::jmin(blockSize, length - pos);
        juce::AudioBuffer<float> stageView(stageOut.getArrayOfWritePointers(), channels, pos, n);
        juce::AudioBuffer<float> modelView(modelOut.getArrayOfWritePointers(), channels, pos, n);
        const auto settings = settingsFor(b);
        stage.process(stageView, settings);
        model.process(modelView, settings);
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

// Same shape, and the same bits in every channel over [start, start + length) (length -1: to the end).
inline bool bitwiseEqual(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0,
                         int length = -1)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    if (length < 0)
        length = a.getNumSamples() - start;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c, start), b.getReadPointer(c, start), sizeof(float) * length) != 0)
            return false;
    return true;
}

// One case of a table of runs over channel counts, rates and block sizes.
struct RunShape
{
    int channels;
    double rate;
    int blockSize;

    std::string describe() const
    {
        return std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, blocks of " +
               std::to_string(blockSize);
    }
};

// The three nodes' coefficients as the EQ makes them: its middle node is always a bell.
inline std::array<EqCoefficients, 3> eqNodeCoefficients(const std::array<EqNodeParams, 3>& nodes, double rate)
{
    auto middle = nodes[1];
    middle.mode = EqMode::bell;
    return {makeEqNodeCoefficients(nodes[0], rate), makeEqNodeCoefficients(middle, rate),
            makeEqNodeCoefficients(nodes[2], rate)};
}

inline const float minus120dB = std::pow(10.0f, -120.0f / 20.0f);
inline const std::vector<double> sampleRates{44100.0, 48000.0, 96000.0};
inline const std::vector<std::int32_t> allReverbTypes{ReverbType::plate, ReverbType::hall,
                                                      ReverbType::nonLinear, ReverbType::gated};
} // namespace AudioTestHelpers
