/*
 * Checks that a mask holding one value everywhere turns the whole filter into a plain gain. Each
 * table row pairs a mode, mask value and depth with a level in dB. The parameterized test filters
 * two sines under a clock that stands still, then compares the output with the delayed and scaled
 * input, both sample by sample and as an overall level. Total removal has no finite dB value, so
 * it has a test of its own.
 */
#include "dsp/MaskFilter.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <string>

using namespace MaskFilterFixtures;

namespace
{
// ---------------------------------------------------------------------------------------------------------
// Gains through the whole filter

struct LawCase
{
    int mode;
    float value, depth;
    double expectedDb; // from the laws: Gate v^2 blend, EQ +-24 dB
};

class MaskFilterLawTest : public ::testing::TestWithParam<LawCase>
{
};

TEST_P(MaskFilterLawTest, UniformMaskScalesASineByTheLaw)
{
    const auto& p = GetParam();
    const int length = 6 * delay;
    const Audio input = {sine(length, 1000.0, 48000.0), sine(length, 3100.0, 48000.0, 0.3f)};
    const auto mask = uniformMask(p.value);
    const auto output = runFresh(48000.0, input, &mask, p.mode, p.depth, pinnedClock(0.4f));

    // Turns dB into an amplitude factor: -6 dB gives about 0.501 and +24 dB about 15.85.
    const auto gain = static_cast<float>(std::pow(10.0, p.expectedDb / 20.0));
    for (size_t c = 0; c < input.size(); ++c)
    {
        // A boost enlarges rounding errors along with the signal, so the tolerance grows with the
        // gain, but a cut does not shrink it.
        EXPECT_LE(maxDelayedError(output[c], input[c], gain), roundTripTolerance * std::max(1.0f, gain))
            << "channel " << c;
        EXPECT_NEAR(gainDb(output[c], input[c]), p.expectedDb, 0.01) << "channel " << c;
    }
}

// Needs a positive gain: db(0.625) is about -4.08, while zero would give minus infinity.
double db(double gain)
{
    return 20.0 * std::log10(gain);
}

INSTANTIATE_TEST_SUITE_P(Laws, MaskFilterLawTest,
                         ::testing::Values(LawCase{gate, 1.0f, 1.0f, 0.0},
                                           LawCase{gate, 0.5f, 1.0f, db(0.25)},
                                           LawCase{gate, 0.5f, 0.5f, db(0.625)},
                                           LawCase{gate, 0.0f, 0.0f, 0.0}, LawCase{gate, 0.7f, 0.0f, 0.0},
                                           LawCase{eq, 0.0f, 1.0f, -24.0}, LawCase{eq, 0.5f, 1.0f, 0.0},
                                           LawCase{eq, 1.0f, 1.0f, 24.0}, LawCase{eq, 0.25f, 0.5f, -6.0},
                                           LawCase{eq, 0.0f, 0.0f, 0.0}, LawCase{eq, 1.0f, 0.0f, 0.0}),
                         [](const auto& param)
                         {
                             const auto& p = param.param;
                             const auto percent = [](float x)
                             { return std::to_string(std::lround(x * 100.0f)); };
                             return std::string(p.mode == gate ? "Gate" : "Eq") + "_Value" +
                                    percent(p.value) + "_Depth" + percent(p.depth);
                         });

TEST(MaskFilterTest, GateWithBlackAtFullDepthRemovesEverything)
{
    const int length = 5 * delay;
    const Audio input = {sine(length, 440.0, 48000.0, 0.9f), noise(length, 5, 0.9f)};
    const auto mask = uniformMask(0.0f);
    const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, pinnedClock(0.2f));
    // A gain of zero clears each bin completely, so the comparison is exact instead of using a
    // tolerance.
    for (const auto& channel : output)
        for (auto sample : channel)
            ASSERT_EQ(sample, 0.0f);
}
} // namespace
