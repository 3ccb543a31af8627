#include "ThreeNodeEq.h"

#include "EqCoefficients.h"

#include <cmath>
#include <cstring>

namespace
{
// A bell or shelf at 0 dB has equal numerator and denominator: with empty memory it passes every sample
// through unchanged and its memory stays empty, so it need not run at all.
bool isIdentity(const EqCoefficients& c) noexcept
{
    return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
}

// Settings are compared byte for byte, so they must have no padding.
static_assert(sizeof(EqNodeParams) == sizeof(std::int32_t) + 3 * sizeof(float));

// Memory this small adds less than -300 dB to the output; clearing it lets an identity node stop running.
constexpr double settled = 1.0e-15;
} // namespace

template <int channels>
void ThreeNodeEq::runSection(const EqCoefficients& c, size_t node, juce::AudioBuffer<float>& block,
                             int numSamples) noexcept
{
    // The channels side by side: independent chains keep the core busy.
    float* data[channels];
    double pending[channels], lastOut[channels], s2[channels];
    for (int ch = 0; ch < channels; ++ch)
    {
        auto& memory = state[static_cast<size_t>(ch)][node];
        // Under a new a1 the memory carries on as the s1 the old coefficients left, as the plain form's does.
        if (memory.a1 != c.a1)
            memory = {memory.s1(), 0.0, memory.s2, c.a1};
        data[ch] = block.getWritePointer(ch);
        pending[ch] = memory.pending;
        lastOut[ch] = memory.lastOut;
        s2[ch] = memory.s2;
    }
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto x = static_cast<double>(data[ch][i]);
            const auto y = (c.b0 * x + pending[ch]) - c.a1 * lastOut[ch];
            pending[ch] = c.b1 * x + s2[ch];
            s2[ch] = c.b2 * x - c.a2 * y;
            lastOut[ch] = y;
            data[ch][i] = static_cast<float>(y);
        }
    for (int ch = 0; ch < channels; ++ch)
        state[static_cast<size_t>(ch)][node] = {pending[ch], lastOut[ch], s2[ch], c.a1};
}

void ThreeNodeEq::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coefficientsValid = false;
    reset();
}

void ThreeNodeEq::updateCoefficients(const std::array<EqNodeParams, numNodes>& nodes) noexcept
{
    auto middle = nodes[1];
    middle.mode = EqMode::bell;
    const std::array<EqNodeParams, numNodes> wanted{nodes[0], middle, nodes[2]};
    for (size_t node = 0; node < numNodes; ++node)
    {
        // Bit for bit: -0 and NaN settings are settings too.
        if (coefficientsValid &&
            std::memcmp(&wanted[node], &coefficientsMadeFor[node], sizeof(EqNodeParams)) == 0)
            continue;
        coefficients[node] = makeEqNodeCoefficients(wanted[node], sampleRate);
        coefficientsMadeFor[node] = wanted[node];
    }
    coefficientsValid = true;
}

void ThreeNodeEq::reset() noexcept
{
    for (auto& channel : state)
        channel.fill({});
}

void ThreeNodeEq::process(juce::AudioBuffer<float>& block, const std::array<EqNodeParams, 3>& nodes) noexcept
{
    updateCoefficients(nodes);

    const auto channels = juce::jmin(block.getNumChannels(), numChannels);
    const auto numSamples = block.getNumSamples();
    if (channels == 0 || numSamples == 0)
        return;

    for (size_t node = 0; node < numNodes; ++node)
    {
        const auto& c = coefficients[node];
        auto& left = state[0][node];
        auto& right = state[1][node];
        const auto identity = isIdentity(c);
        if (identity && left.isEmpty() && right.isEmpty())
            continue;

        if (channels == 2)
            runSection<2>(c, node, block, numSamples);
        else
            runSection<1>(c, node, block, numSamples);

        if (identity)
            for (auto* m : {&left, &right})
                if (std::abs(m->s1()) < settled && std::abs(m->s2) < settled)
                    *m = {};
    }
}
