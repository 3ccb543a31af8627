#include "ThreeNodeEq.h"

#include "EqCoefficients.h"

void ThreeNodeEq::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void ThreeNodeEq::reset() noexcept
{
    for (auto& channel : state)
        channel.fill({});
}

void ThreeNodeEq::process(juce::AudioBuffer<float>& block, const std::array<EqNodeParams, 3>& nodes) noexcept
{
    auto middle = nodes[1];
    middle.mode = EqMode::bell;

    const std::array<EqCoefficients, numNodes> coefficients{makeEqNodeCoefficients(nodes[0], sampleRate),
                                                            makeEqNodeCoefficients(middle, sampleRate),
                                                            makeEqNodeCoefficients(nodes[2], sampleRate)};

    const auto channels = juce::jmin(block.getNumChannels(), numChannels);
    const auto numSamples = block.getNumSamples();

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getWritePointer(ch);

        for (int node = 0; node < numNodes; ++node)
        {
            const auto& c = coefficients[static_cast<size_t>(node)];
            auto& mem = state[static_cast<size_t>(ch)][static_cast<size_t>(node)];
            auto s1 = mem.s1;
            auto s2 = mem.s2;

            // Transposed direct form II: one section over the whole block keeps its memories in registers.
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = static_cast<double>(samples[i]);
                const auto y = c.b0 * x + s1;
                s1 = c.b1 * x - c.a1 * y + s2;
                s2 = c.b2 * x - c.a2 * y;
                samples[i] = static_cast<float>(y);
            }

            mem.s1 = s1;
            mem.s2 = s2;
        }
    }
}
