// The stages' shortcuts (skipped identity EQ nodes, the rational tanh, the limiter's quiet path) against the
// plain per-sample forms they replace: the difference must stay below -120 dB of full scale, through switches
// into and out of every shortcut, at several rates and block sizes.
#include "dsp/EqCoefficients.h"
#include "dsp/OutputLimiter.h"
#include "dsp/PostChain.h"
#include "dsp/ThreeNodeEq.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using AudioTestHelpers::minus120dB;

// One rate and block size run together. The drive test reads only the rate.
struct Setting
{
    double rate;
    int blockSize;
};

// None of these block sizes divides its EQ stream evenly, so a short last block is tested too: at
// 48000 Hz the 144000 samples end with 33 left over after blocks of 37.
const std::vector<Setting> settings{{44100.0, 64}, {48000.0, 512}, {96000.0, 1024}, {48000.0, 37}};

// Noise with a loud middle, so every stage sees quiet, loud and quiet again.
juce::AudioBuffer<float> testSignal(int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer(2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            // The loud part peaks near 1.6, above the limiter's ceiling of about 0.966, while the
            // quiet parts stay within 0.2 and need no reduction.
            const auto loud = i > length / 3 && i < length / 2;
            buffer.setSample(c, i, noise(rng) * (loud ? 1.6f : 0.2f));
        }
    return buffer;
}

// The EQ as three plain transposed direct form II sections per channel, every node always run.
struct PlainEq
{
    double rate = 48000.0;
    // Indexed by channel, node and delay element. It carries on from block to block and is not
    // cleared when the coefficients change, so switching a node leaves its history in place.
    double state[2][3][2] = {};

    void process(juce::AudioBuffer<float>& block, const std::array<EqNodeParams, 3>& nodes)
    {
        const auto c = AudioTestHelpers::eqNodeCoefficients(nodes, rate);
        for (int ch = 0; ch < 2; ++ch)
            for (int node = 0; node < 3; ++node)
            {
                auto& s = state[ch][node];
                const auto& k = c[static_cast<size_t>(node)];
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto x = static_cast<double>(block.getSample(ch, i));
                    // The output comes first because both state updates use it, and s[0] must take
                    // the old s[1] before the next line overwrites that.
                    const auto y = k.b0 * x + s[0];
                    s[0] = k.b1 * x - k.a1 * y + s[1];
                    s[1] = k.b2 * x - k.a2 * y;
                    // Each node's result goes back to the buffer as float, so the next node starts
                    // from a rounded sample while the state stays in double.
                    block.setSample(ch, i, static_cast<float>(y));
                }
            }
    }
};

// Node settings per block: bells moving into and out of 0 dB, left at 0 dB long enough to settle, filters.
std::array<EqNodeParams, 3> eqNodesForBlock(int block)
{
    std::array<EqNodeParams, 3> nodes{EqNodeParams{EqMode::bell, 120.0f, 0.71f, 0.0f},
                                      EqNodeParams{EqMode::bell, 1000.0f, 2.0f, 0.0f},
                                      EqNodeParams{EqMode::bell, 8000.0f, 0.71f, 0.0f}};
    // The pattern repeats every 200 blocks. The shortest run has 282 blocks, so each setting goes
    // through every change at least once.
    const auto phase = block % 200;
    if (phase < 10)
        nodes[0].gainDb = 6.0f;
    // From phase 25 to 149 all three bells sit at 0 dB, which gives the nodes 125 blocks to settle
    // before the low pass arrives.
    if (phase >= 20 && phase < 25)
        nodes[1].gainDb = -9.0f;
    // The gain stays at 0 dB here, yet a low pass still changes the signal, so a node can't be
    // skipped on its gain alone.
    if (phase >= 150 && phase < 160)
        nodes[2].mode = EqMode::lowPass;
    if (phase >= 170 && phase < 180)
        nodes[0].mode = EqMode::highPass;
    return nodes;
}

TEST(FastPathParityTest, TheEqMatchesItsPlainFormThroughIdentityNodes)
{
    for (const auto& s : settings)
    {
        const auto length = static_cast<int>(s.rate * 3.0);
        auto fast = testSignal(length, 7);
        auto plain = fast;

        ThreeNodeEq eq;
        eq.prepare(s.rate);
        PlainEq reference;
        reference.rate = s.rate;
        int block = 0;
        for (int pos = 0; pos < length; pos += s.blockSize, ++block)
        {
            const auto n = std::min(s.blockSize, length - pos);
            // Both buffers refer to a slice of the full signals without copying, so processing in
            // place leaves the whole outputs ready for the comparison after the loop.
            juce::AudioBuffer<float> a(fast.getArrayOfWritePointers(), 2, pos, n);
            juce::AudioBuffer<float> b(plain.getArrayOfWritePointers(), 2, pos, n);
            const auto nodes = eqNodesForBlock(block);
            eq.process(a, nodes);
            reference.process(b, nodes);
        }
        EXPECT_LT(AudioTestHelpers::maxAbsDifference(fast, plain), minus120dB)
            << s.rate << " Hz, blocks of " << s.blockSize;
    }
}

TEST(FastPathParityTest, DriveMatchesTheLibraryTanh)
{
    const std::vector<float> drives{0.0f, 0.05f, 0.3f, 1.0f};
    for (const auto& s : settings)
        for (const auto drive : drives)
        {
            const auto length = static_cast<int>(s.rate);
            auto fast = testSignal(length, 11);
            auto plain = fast;

            PostChainParams params;
            params.eqOn = false;
            params.driveOn = true;
            params.drive = drive;
            params.driveToneHz = 5000.0f;
            params.driveMix = 0.8f;
            PostChain chain;
            chain.prepare(s.rate);
            AudioTestHelpers::runInSlices(chain, fast, params);

            // Drive 0 still shapes the signal with k = 1, and drive 1 gives k = 31. Dividing by
            // tanh(k) makes an input of 1 come out of the shaper as 1.
            const auto k = 1.0f + 30.0f * drive;
            const auto normalise = 1.0f / std::tanh(k);
            const auto a =
                std::exp(-juce::MathConstants<float>::twoPi * 5000.0f / static_cast<float>(s.rate));
            for (int c = 0; c < 2; ++c)
            {
                auto lowpass = 0.0f;
                auto* x = plain.getWritePointer(c);
                for (int i = 0; i < length; ++i)
                {
                    // The one-pole low pass runs on the shaped signal, and the factor 1 - a gives
                    // it unity gain at DC. At 48000 Hz a is about 0.52.
                    lowpass = std::tanh(k * x[i]) * normalise * (1.0f - a) + a * lowpass;
                    // x[i] still holds the dry sample here, so the result is 0.2 dry plus 0.8
                    // filtered.
                    x[i] = x[i] + (lowpass - x[i]) * 0.8f;
                }
            }
            EXPECT_LT(AudioTestHelpers::maxAbsDifference(fast, plain), minus120dB)
                << s.rate << " Hz, drive " << drive;
        }
}

// The limiter as it runs every sample through its window: peak, running minimum, average, release.
struct PlainLimiter
{
    int lookahead = 1;
    std::vector<float> history, lineL, lineR;
    double sum = 0.0;
    float gain = 1.0f, release = 0.0f, ceiling = 1.0f;
    int pos = 0, delayPos = 0;
    std::vector<float> window;

    void prepare(double rate)
    {
        // One millisecond in samples: 44 at 44100 Hz, 96 at 96000 Hz. The floor of one keeps the
        // modulo by lookahead in process valid.
        lookahead = std::max(1, static_cast<int>(std::round(rate * 0.001)));
        window.assign(static_cast<size_t>(lookahead + 1), 1.0f);
        history.assign(static_cast<size_t>(lookahead + 1), 1.0f);
        lineL.assign(static_cast<size_t>(lookahead), 0.0f);
        lineR = lineL;
        // The sum must equal the total of history, which starts as lookahead + 1 ones, so the
        // first average is exactly 1.
        sum = lookahead + 1;
        // Release closes the gap to unity gain with a time constant of 80 ms. The ceiling below is
        // -0.3 dB.
        release = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(rate)));
        ceiling = std::pow(10.0f, -0.015f);
    }

    void process(float* left, float* right, int n)
    {
        for (int j = 0; j < n; ++j)
        {
            const auto peak = std::max(std::abs(left[j]), std::abs(right[j]));
            // A peak of 1.6 asks for a gain of about 0.604. Silence takes the other branch, so
            // nothing is divided by zero.
            window[static_cast<size_t>(pos)] = peak > ceiling ? ceiling / peak : 1.0f;
            const auto minimum = std::min(1.0f, *std::min_element(window.begin(), window.end()));
            // The running sum swaps the oldest minimum for the newest, so it has to read history
            // before the next line overwrites that slot.
            sum += static_cast<double>(minimum) - static_cast<double>(history[static_cast<size_t>(pos)]);
            history[static_cast<size_t>(pos)] = minimum;
            // Gain drops to the average at once but rises only at the release rate. When a peak
            // leaves the delay line, the last lookahead + 1 minimums all include it, so their
            // average is no higher than the gain it needs.
            gain = std::min(gain + (1.0f - gain) * release, static_cast<float>(sum / (lookahead + 1)));
            for (auto [x, line] : {std::pair{left, &lineL}, std::pair{right, &lineR}})
            {
                // Reading the slot before writing it makes the delay exactly lookahead samples.
                const auto delayed = (*line)[static_cast<size_t>(delayPos)];
                (*line)[static_cast<size_t>(delayPos)] = x[j];
                x[j] = juce::jlimit(-1.0f, 1.0f, delayed * gain);
            }
            // The window ring is one entry longer than the delay lines, so the two positions drift
            // apart and must wrap separately.
            pos = (pos + 1) % (lookahead + 1);
            delayPos = (delayPos + 1) % lookahead;
        }
    }
};

TEST(FastPathParityTest, TheLimiterMatchesItsPlainFormInAndOutOfItsQuietPath)
{
    for (const auto& s : settings)
    {
        const auto length = static_cast<int>(s.rate * 2.0);
        auto fast = testSignal(length, 3);
        // A lone peak just over the ceiling late on, after a long quiet stretch.
        fast.setSample(0, length - length / 5, 0.99f);
        // Copied after the lone peak is set, so both limiters receive it. The 0.6 s since the loud
        // part is over seven release time constants, so the gain is almost back at 1.
        auto plain = fast;

        OutputLimiter limiter;
        limiter.prepare(s.rate);
        PlainLimiter reference;
        reference.prepare(s.rate);
        for (int pos = 0; pos < length; pos += s.blockSize)
        {
            const auto n = std::min(s.blockSize, length - pos);
            juce::AudioBuffer<float> a(fast.getArrayOfWritePointers(), 2, pos, n);
            limiter.process(a);
            reference.process(plain.getWritePointer(0, pos), plain.getWritePointer(1, pos), n);
        }
        EXPECT_LT(AudioTestHelpers::maxAbsDifference(fast, plain), minus120dB)
            << s.rate << " Hz, blocks of " << s.blockSize;
    }
}
} // namespace
