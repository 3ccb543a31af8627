// The EQ against a plain model that runs one node over the whole block, then the next, with the same split
// memory, skipping and settling: running the nodes in cascade sample by sample must give the same bits.
#include "dsp/EqCoefficients.h"
#include "dsp/ThreeNodeEq.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using AudioTestHelpers::bitwiseEqual;

struct NodeAtATimeEq
{
    struct Memory
    {
        double pending = 0.0;
        double lastOut = 0.0;
        double s2 = 0.0;
        double a1 = 0.0;

        double s1() const { return pending - a1 * lastOut; }
        bool isEmpty() const { return pending == 0.0 && lastOut == 0.0 && s2 == 0.0; }
    };

    double rate = 48000.0;
    Memory memory[2][3] = {};

    void process(juce::AudioBuffer<float>& block, const std::array<EqNodeParams, 3>& nodes)
    {
        const auto coefficients = AudioTestHelpers::eqNodeCoefficients(nodes, rate);
        const auto channels = juce::jmin(block.getNumChannels(), 2);
        for (int node = 0; node < 3; ++node)
        {
            const auto& c = coefficients[static_cast<size_t>(node)];
            const auto identity = c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
            if (identity && memory[0][node].isEmpty() && memory[1][node].isEmpty())
                continue;
            for (int ch = 0; ch < channels; ++ch)
            {
                auto& m = memory[ch][node];
                if (m.a1 != c.a1)
                    m = {m.s1(), 0.0, m.s2, c.a1};
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto x = static_cast<double>(block.getSample(ch, i));
                    const auto y = (c.b0 * x + m.pending) - c.a1 * m.lastOut;
                    m.pending = c.b1 * x + m.s2;
                    m.s2 = c.b2 * x - c.a2 * y;
                    m.lastOut = y;
                    block.setSample(ch, i, static_cast<float>(y));
                }
            }
            if (identity)
                for (auto& channel : memory)
                    if (std::abs(channel[node].s1()) < 1.0e-15 && std::abs(channel[node].s2) < 1.0e-15)
                        channel[node] = {};
        }
    }
};

// Noise with silent stretches, so that nodes back at 0 dB settle and stop running.
juce::AudioBuffer<float> noiseWithGaps(int channels, int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, (i / 20000) % 2 == 0 ? 0.5f * noise(rng) : 0.0f);
    return buffer;
}

// Every combination of running and skipped nodes comes by: each node leaves 0 dB or turns into a filter on
// its own schedule, and a quiet node keeps running until its memory has died away.
std::array<EqNodeParams, 3> nodesForBlock(int b)
{
    std::array<EqNodeParams, 3> nodes{EqNodeParams{EqMode::bell, 120.0f, 0.71f, 0.0f},
                                      EqNodeParams{EqMode::bell, 1000.0f, 2.0f, 0.0f},
                                      EqNodeParams{EqMode::bell, 8000.0f, 0.71f, 0.0f}};
    if ((b / 3) % 2 == 1)
        nodes[0].gainDb = 6.0f;
    if ((b / 5) % 3 == 1)
        nodes[1].gainDb = -9.0f;
    if ((b / 7) % 4 == 2)
        nodes[2].mode = EqMode::lowPass;
    if ((b / 11) % 5 == 3)
        nodes[0].mode = EqMode::highPass;
    nodes[1].frequencyHz = b % 17 == 0 ? 1500.0f : 1000.0f;
    return nodes;
}

void expectCascadeMatches(int channels, double fs, int blockSize)
{
    const auto length = 160000;
    const auto input = noiseWithGaps(channels, length, 3);
    auto cascade = input;
    auto plain = input;
    ThreeNodeEq eq;
    eq.prepare(fs);
    NodeAtATimeEq reference;
    reference.rate = fs;
    AudioTestHelpers::runSideBySide(eq, cascade, reference, plain, blockSize, nodesForBlock);
    EXPECT_TRUE(bitwiseEqual(cascade, plain));
    EXPECT_FALSE(bitwiseEqual(cascade, input));
}
} // namespace

TEST(ThreeNodeEqParity, StereoAndMonoCascadesMatchNodeAtATimeBitForBit)
{
    const AudioTestHelpers::RunShape cases[] = {
        {2, 48000.0, 512}, {2, 44100.0, 61}, {1, 48000.0, 512}, {1, 96000.0, 1024}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.describe());
        expectCascadeMatches(c.channels, c.rate, c.blockSize);
    }
}
