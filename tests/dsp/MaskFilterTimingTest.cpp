/*
 * Checks that the filter's output lines up with its input sample for sample, however the stream is
 * cut into blocks. The tests push seeded noise through the shared run helpers and compare the
 * result with a scaled, delayed copy of the input, with a reference run, or with the input itself.
 * The parameterised tests repeat for the cuttings listed after them, while the plain ones fix a
 * single cutting each.
 */
#include "dsp/MaskFilter.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

using namespace MaskFilterFixtures;

namespace
{
// ---------------------------------------------------------------------------------------------------------
// Delay and frame timing

class MaskFilterCuttingTest : public ::testing::TestWithParam<Cutting>
{
};

TEST_P(MaskFilterCuttingTest, WithoutMaskTheOutputIsTheInputDelayedBy2048)
{
    const int length = 4 * delay + 777;
    const Audio input = {noise(length, 3), noise(length, 4)};
    // A null mask must mean unity gain, even in gate mode at full depth, so only the delay should
    // separate output from input.
    const auto output = runFresh(48000.0, input, nullptr, gate, 1.0f, pinnedClock(0.5f), GetParam());

    for (size_t c = 0; c < input.size(); ++c)
        EXPECT_LE(maxDelayedError(output[c], input[c], 1.0f), roundTripTolerance) << "channel " << c;
}

TEST_P(MaskFilterCuttingTest, FramesFallOnTheSameSamplesHoweverTheStreamIsCut)
{
    const int length = 6 * delay + 300;
    const auto input = stereoNoise(length);
    const auto mask = pictureMask();

    for (int mode : {gate, eq})
    {
        // Both runs share one moving clock: with a gain that changes over time, a frame landing on
        // other samples would read the mask elsewhere and show up as a difference.
        const auto clock = movingClock(3.0, 48000.0);
        const auto reference = runFresh(48000.0, input, &mask, mode, 0.8f, clock, {{1024}, 1024});
        const auto cut = runFresh(48000.0, input, &mask, mode, 0.8f, clock, GetParam());
        for (size_t c = 0; c < input.size(); ++c)
            EXPECT_LE(maxDifference(cut[c], reference[c]), 1.0e-5f) << "mode " << mode << " channel " << c;
    }
}

// The sizes sit on and either side of 512, include empty blocks, and end with three cuttings whose
// blocks exceed their second number. GoogleTest needs a distinct name for each.
INSTANTIATE_TEST_SUITE_P(BlockSizes, MaskFilterCuttingTest,
                         ::testing::Values(Cutting{{1}}, Cutting{{64}}, Cutting{{511}}, Cutting{{512}},
                                           Cutting{{513}}, Cutting{{1000}}, Cutting{{1024}},
                                           Cutting{{7, 1024, 300, 513}}, Cutting{{512, 1, 511, 1024, 2}},
                                           Cutting{{0, 700, 0, 129}}, Cutting{{2500}, 1024},
                                           Cutting{{4096, 333}, 1000}, Cutting{{3000}, 96}),
                         [](const auto& param) { return describe(param.param); });

TEST(MaskFilterTest, FirstOutputsAreSilentAndPrepareRestartsTheStream)
{
    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(48000.0);
    const auto mask = uniformMask(0.8f);
    const Cutting cutting{{300}};

    // Leave the rings full of signal, then prepare again: what comes out must start from silence.
    runFilter(*filter, stereoNoise(3000), cutting, &mask, eq, 1.0f, pinnedClock(0.0f));
    filter->prepare(48000.0);

    const int length = 3 * delay;
    const Audio input = {noise(length, 8), noise(length, 9)};
    const auto output = runFilter(*filter, input, cutting, nullptr, eq, 1.0f, pinnedClock(0.0f));
    for (size_t c = 0; c < input.size(); ++c)
    {
        const auto head = std::vector<float>(output[c].begin(), output[c].begin() + delay);
        EXPECT_LE(*std::max_element(head.begin(), head.end(),
                                    [](float a, float b) { return std::abs(a) < std::abs(b); }),
                  roundTripTolerance);
        // The earlier mask must not linger: 0.8 in eq mode at full depth would give (0.8 - 0.5) *
        // 48 = 14.4 dB, not the unity gain expected here.
        EXPECT_LE(maxDelayedError(output[c], input[c], 1.0f), roundTripTolerance);
    }
}

TEST(MaskFilterTest, ChannelsBeyondTheSecondAreNotTouched)
{
    const int length = 3 * delay;
    const Audio input = {noise(length, 1), noise(length, 2), noise(length, 3), noise(length, 4)};
    const auto mask = uniformMask(0.5f);
    const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, pinnedClock(0.0f), {{777}});

    // Gate at full depth squares the mask value, so 0.5 gives a gain of 0.25.
    EXPECT_LE(maxDelayedError(output[0], input[0], 0.25f), roundTripTolerance);
    EXPECT_LE(maxDelayedError(output[1], input[1], 0.25f), roundTripTolerance);
    // Exact equality at the same index means these channels are neither scaled nor delayed. Each
    // channel has its own seed, so swapped channels would fail too.
    EXPECT_EQ(output[2], input[2]);
    EXPECT_EQ(output[3], input[3]);
}
} // namespace
