/*
 * Compares MaskFilter with a slow, direct model of the same processing, so frame timing, mask
 * lookup, gain law and overlap-add are tested together. Each case filters noise in its own block
 * pattern, works out the scan position at each sample of the uncut stream, and passes input,
 * positions and a per-bin gain callback to the model. The callback looks up the mask bilinearly
 * and applies the law of the mode. The largest difference in a channel must stay within a bound
 * that follows the signal's peak.
 */
#include "dsp/MaskFilter.h"
#include "support/TestMath.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace MaskFilterFixtures;

namespace
{
using ImageEngine::Mask;
using TestMath::pi;

// ---------------------------------------------------------------------------------------------------------
// Against a direct double-precision model: windowed 2048-point DFT every 512 samples, per-bin bilinear mask
// gain, inverse DFT, windowed overlap-add with 0.5.

class ReferenceStft
{
public:
    // The root-Hann window is applied once before the forward transform and once after the
    // inverse, which together make a Hann window. Four of those, spaced a quarter frame apart, add
    // up to 2, and the factor 0.5 in run brings that back to 1.
    ReferenceStft()
    {
        for (int n = 0; n < size; ++n)
        {
            const auto phase = 2.0 * pi * n / size;
            cosTable[static_cast<size_t>(n)] = std::cos(phase);
            sinTable[static_cast<size_t>(n)] = std::sin(phase);
            window[static_cast<size_t>(n)] = std::sqrt(0.5 - 0.5 * std::cos(phase));
        }
    }

    // A frame covers the 2048 samples before end and is written from end onwards, so a sample
    // leaves 2048 samples after it entered. The position list needs an entry for the last sample
    // of each frame.
    std::vector<double> run(const std::vector<float>& input,
                            const std::vector<double>& positionOfFrameEndingAt,
                            const std::function<double(int bin, double position)>& gain) const
    {
        const auto length = static_cast<int>(input.size());
        std::vector<double> output(input.size(), 0.0);
        std::vector<double> frame(size), re(bins), im(bins);
        // The first frames reach back before the stream and read zeros there: with end = 512, only
        // n from 1536 to 2047 holds input.
        for (int end = hop; end <= length; end += hop)
        {
            const auto start = end - size;
            for (int n = 0; n < size; ++n)
                frame[static_cast<size_t>(n)] =
                    (start + n >= 0 ? input[static_cast<size_t>(start + n)] : 0.0) *
                    window[static_cast<size_t>(n)];

            for (int k = 0; k < bins; ++k)
            {
                double sumRe = 0.0, sumIm = 0.0;
                for (int n = 0; n < size; ++n)
                {
                    // The angle repeats every 2048 steps, so the product is reduced modulo the
                    // table size: k = 3 and n = 1000 give 3000 & 2047 = 952.
                    const auto i = static_cast<size_t>((k * n) & (size - 1));
                    sumRe += frame[static_cast<size_t>(n)] * cosTable[i];
                    sumIm -= frame[static_cast<size_t>(n)] * sinTable[i];
                }
                const auto g = gain(k, positionOfFrameEndingAt[static_cast<size_t>(end - 1)]);
                re[static_cast<size_t>(k)] = sumRe * g;
                im[static_cast<size_t>(k)] = sumIm * g;
            }

            for (int n = 0; n < size && end + n < length; ++n)
            {
                // Bins 0 and 1024 have no mirror image and count once; the bins between them stand
                // for a conjugate pair and are doubled below.
                double sum = re[0] + re[bins - 1] * ((n & 1) != 0 ? -1.0 : 1.0);
                for (int k = 1; k < bins - 1; ++k)
                {
                    const auto i = static_cast<size_t>((k * n) & (size - 1));
                    sum += 2.0 * (re[static_cast<size_t>(k)] * cosTable[i] -
                                  im[static_cast<size_t>(k)] * sinTable[i]);
                }
                output[static_cast<size_t>(end + n)] += sum / size * window[static_cast<size_t>(n)] * 0.5;
            }
        }
        return output;
    }

private:
    static constexpr int size = 2048;
    static constexpr int hop = 512;
    static constexpr int bins = size / 2 + 1;
    std::vector<double> cosTable = std::vector<double>(size);
    std::vector<double> sinTable = std::vector<double>(size);
    std::vector<double> window = std::vector<double>(size);
};

// Turns the bin into a logarithmic row position and the scan position into a column position, then
// blends the four cells around them. At 48 kHz, bin 384 is 9000 Hz, row position 0.892; with 120
// rows that lies between rows 106 and 107.
double referenceMaskValue(const std::vector<float>& plane, const Mask& mask, int bin, double position,
                          double sampleRate)
{
    const auto hz = bin * sampleRate / 2048.0;
    const auto fMax = std::min(0.49 * sampleRate, 18000.0);
    const auto rowPosition =
        hz <= 30.0 ? 0.0 : std::clamp(std::log(hz / 30.0) / std::log(fMax / 30.0), 0.0, 1.0);

    const auto x = std::clamp(position, 0.0, 1.0) * (mask.columns - 1);
    const auto c0 = static_cast<int>(x);
    const auto c1 = std::min(c0 + 1, mask.columns - 1);
    const auto y = rowPosition * (mask.rows - 1);
    const auto r0 = static_cast<int>(y);
    const auto r1 = std::min(r0 + 1, mask.rows - 1);
    const auto fx = x - c0;
    const auto fy = y - r0;
    const auto at = [&](int c, int r) { return static_cast<double>(mask.at(plane, c, r)); };
    const auto a = at(c0, r0) + (at(c0, r1) - at(c0, r0)) * fy;
    const auto b = at(c1, r0) + (at(c1, r1) - at(c1, r0)) * fy;
    return a + (b - a) * fx;
}

struct ModelCase
{
    double sampleRate;
    int mode;
    float depth;
    int numChannels;
    double scanRateHz;
    int32_t direction;
    Cutting cutting;
};

class MaskFilterModelTest : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(MaskFilterModelTest, MatchesADirectStftOfTheMaskedSignal)
{
    const auto& p = GetParam();
    // Long enough for 16 frames, yet short, because the model's direct transforms are costly.
    const int length = 2 * delay + 8 * (MaskFilter::standardSize / 4) + 100;
    const auto mask = pictureMask();
    Audio input;
    for (int c = 0; c < p.numChannels; ++c)
        input.push_back(noise(length, static_cast<uint32_t>(40 + c)));

    const auto clock = movingClock(p.scanRateHz, p.sampleRate, p.direction);
    const auto output = runFresh(p.sampleRate, input, &mask, p.mode, p.depth, clock, p.cutting);

    // The whole stream seen as one host block: the position of the frame ending at sample t.
    std::vector<double> positions(static_cast<size_t>(length));
    // The filter run advances its clock per host block, while the model reads one clock by sample
    // offset; both must agree on the position.
    for (int t = 0; t < length; ++t)
        positions[static_cast<size_t>(t)] = clock.positionAt(t);

    const ReferenceStft reference;
    for (int c = 0; c < p.numChannels; ++c)
    {
        const auto& plane = c == 0 ? mask.left : mask.right;
        const auto gain = [&](int bin, double position)
        {
            const auto v = referenceMaskValue(plane, mask, bin, position, p.sampleRate);
            const auto depth = static_cast<double>(p.depth);
            return p.mode == gate ? 1.0 + depth * (v * v - 1.0)
                                  : std::pow(10.0, (v - 0.5) * 2.0 * 24.0 * depth / 20.0);
        };
        const auto expected = reference.run(input[static_cast<size_t>(c)], positions, gain);

        double worst = 0.0, peak = 0.0;
        for (size_t t = 0; t < expected.size(); ++t)
        {
            worst = std::max(worst, std::abs(output[static_cast<size_t>(c)][t] - expected[t]));
            peak = std::max(peak, std::abs(expected[t]));
        }
        // Guards against a comparison of two nearly silent signals, which would pass without
        // proving anything.
        EXPECT_GT(peak, 0.1) << "channel " << c;
        EXPECT_LE(worst, 2.0e-5 * std::max(1.0, peak)) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskFilterModelTest,
    ::testing::Values(ModelCase{48000.0, gate, 1.0f, 2, 4.0, ScanClock::forward, {{1024}}},
                      ModelCase{48000.0, eq, 0.75f, 2, 2.5, ScanClock::pingPong, {{700, 1300}, 512}},
                      ModelCase{32000.0, eq, 1.0f, 1, 3.0, ScanClock::reverse, {{333}}},
                      ModelCase{44100.0, gate, 0.6f, 2, 0.9, ScanClock::forward, {{2500}, 1024}}),
    [](const auto& param)
    {
        const auto& p = param.param;
        return std::string(p.mode == gate ? "Gate" : "Eq") + "_" +
               std::to_string(static_cast<int>(p.sampleRate)) + "Hz_" + std::to_string(p.numChannels) +
               "ch_" + describe(p.cutting);
    });
} // namespace
