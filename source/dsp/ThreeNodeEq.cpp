#include "ThreeNodeEq.h"

#include "EqCoefficients.h"

#include <cmath>
#include <cstring>
#include <type_traits>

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

// Left and right in the two lanes of one vector: every operation on it is the same IEEE operation on each
// lane that the scalar code did, so the compiler's packed code gives the same bits.
using ChannelPair = double __attribute__((vector_size(2 * sizeof(double))));
using ChannelPairOfFloats = float __attribute__((vector_size(2 * sizeof(float))));

inline ChannelPair widened(ChannelPairOfFloats x) noexcept
{
    return __builtin_convertvector(x, ChannelPair);
}

inline ChannelPairOfFloats narrowed(ChannelPair x) noexcept
{
    return __builtin_convertvector(x, ChannelPairOfFloats);
}
} // namespace

template <int numRunning, bool stereo>
void ThreeNodeEq::runCascade(const std::array<size_t, numNodes>& running, juce::AudioBuffer<float>& block,
                             int numSamples) noexcept
{
    constexpr int channels = stereo ? 2 : 1;
    EqCoefficients c[numRunning];
    ChannelPair pending[numRunning], lastOut[numRunning], s2[numRunning];
    for (int n = 0; n < numRunning; ++n)
    {
        const auto node = running[static_cast<size_t>(n)];
        c[n] = coefficients[node];
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& memory = state[static_cast<size_t>(ch)][node];
            // Under a new a1 the memory carries on as the s1 the old coefficients left, as the plain form's
            // does.
            if (memory.a1 != c[n].a1)
                memory = {memory.s1(), 0.0, memory.s2, c[n].a1};
            pending[n][ch] = memory.pending;
            lastOut[n][ch] = memory.lastOut;
            s2[n][ch] = memory.s2;
        }
        if constexpr (!stereo)
            pending[n][1] = lastOut[n][1] = s2[n][1] = 0.0;
    }

    auto* const left = block.getWritePointer(0);
    auto* const right = stereo ? block.getWritePointer(1) : nullptr;
    // Node n works on sample i - n: the nodes of one pass through the loop are independent, so the chain
    // from a sample's input through every node to its output need not fit in the core's window. Each node
    // hands the next one a float, as it did when they ran a block apart.
    ChannelPairOfFloats handed[numRunning] = {};
    const auto step = [&](int i, auto guarded)
    {
        for (int n = numRunning - 1; n >= 0; --n)
        {
            const auto j = i - n;
            if constexpr (decltype(guarded)::value)
                if (j < 0 || j >= numSamples)
                    continue;
            const auto x =
                widened(n == 0 ? ChannelPairOfFloats{left[j], stereo ? right[j] : 0.0f} : handed[n]);
            const auto y = (c[n].b0 * x + pending[n]) - c[n].a1 * lastOut[n];
            pending[n] = c[n].b1 * x + s2[n];
            s2[n] = c[n].b2 * x - c[n].a2 * y;
            lastOut[n] = y;
            const auto out = narrowed(y);
            if (n + 1 < numRunning)
                handed[n + 1] = out;
            else
            {
                left[j] = out[0];
                if constexpr (stereo)
                    right[j] = out[1];
            }
        }
    };
    const auto fill = juce::jmin(numRunning - 1, numSamples);
    for (int i = 0; i < fill; ++i)
        step(i, std::true_type{});
    for (int i = fill; i < numSamples; ++i)
        step(i, std::false_type{});
    for (int i = juce::jmax(fill, numSamples); i < numSamples + numRunning - 1; ++i)
        step(i, std::true_type{});

    for (int n = 0; n < numRunning; ++n)
        for (int ch = 0; ch < channels; ++ch)
            state[static_cast<size_t>(ch)][running[static_cast<size_t>(n)]] = {pending[n][ch], lastOut[n][ch],
                                                                               s2[n][ch], c[n].a1};
}

template <bool stereo>
void ThreeNodeEq::runNodes(const std::array<size_t, numNodes>& running, int numRunning,
                           juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    switch (numRunning)
    {
    case 1:
        runCascade<1, stereo>(running, block, numSamples);
        break;
    case 2:
        runCascade<2, stereo>(running, block, numSamples);
        break;
    case 3:
        runCascade<3, stereo>(running, block, numSamples);
        break;
    default:
        break;
    }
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

    // Which nodes run is settled before any does: one node's settling never changes another's.
    std::array<size_t, numNodes> running{};
    int numRunning = 0;
    for (size_t node = 0; node < numNodes; ++node)
        if (!isIdentity(coefficients[node]) || !state[0][node].isEmpty() || !state[1][node].isEmpty())
            running[static_cast<size_t>(numRunning++)] = node;

    if (channels == 2)
        runNodes<true>(running, numRunning, block, numSamples);
    else
        runNodes<false>(running, numRunning, block, numSamples);

    for (int n = 0; n < numRunning; ++n)
    {
        const auto node = running[static_cast<size_t>(n)];
        if (isIdentity(coefficients[node]))
            for (auto& channel : state)
                if (std::abs(channel[node].s1()) < settled && std::abs(channel[node].s2) < settled)
                    channel[node] = {};
    }
}
