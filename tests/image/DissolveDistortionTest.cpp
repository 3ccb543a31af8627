/*
 * Checks the Dissolve distortion, which blackens cells according to a noise value that depends on
 * position and seed. The tests use a white picture, where a black cell must be a hole, and count
 * or look up holes with isBlack(). At fade 0 about half the cells go, evenly spread; at fade 1 the
 * chance of a hole rises from left to right. Single cells, a second picture and a one-column
 * picture are covered as well.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

using namespace DistortionFixtures;

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::isBlack;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Dissolve

Grid dissolve(const Grid& source, float fade, int seed)
{
    Settings settings = withDistortion(4, seed);
    settings.dissolve_fade = fade;
    return ImageEngine::applyDistortion(source, settings);
}

Grid whiteGrid(int w = W, int h = H)
{
    return gridFrom([](int, int, float& r, float& g, float& b) { r = g = b = 1.0f; }, w, h);
}

TEST(Distortions, DissolveWithFullFadeRampsFromWholeToGone)
{
    for (const int seed : {0, 1, 50, 99})
    {
        const Grid out = dissolve(whiteGrid(), 1.0f, seed);
        int leftQuarter = 0;
        int rightQuarter = 0;
        for (int y = 0; y < H; ++y)
        {
            // The chance is exactly 0 in the first column and 1 in the last, so both checks hold
            // for every row and not just on average.
            EXPECT_FALSE(isBlack(out, 0, y)) << "seed " << seed << " row " << y;
            EXPECT_TRUE(isBlack(out, W - 1, y)) << "seed " << seed << " row " << y;
            for (int x = 0; x < W / 4; ++x)
            {
                leftQuarter += isBlack(out, x, y) ? 1 : 0;
                rightQuarter += isBlack(out, W - 1 - x, y) ? 1 : 0;
            }
        }
        // The chance averages about 1/8 over the left quarter and 7/8 over the right, a ratio near
        // 7, so a factor of 3 leaves ample room for scatter.
        EXPECT_LT(leftQuarter * 3, rightQuarter) << "seed " << seed;
    }
}

TEST(Distortions, DissolveRampFollowsTheColumn)
{
    // With full fade the chance of a hole grows linearly from 0 at the left edge to 1 at the right.
    const Grid out = dissolve(whiteGrid(), 1.0f, 11);
    // Each block is read in full, so W has to be a multiple of 20.
    for (int x0 = 0; x0 < W; x0 += 20)
    {
        int black = 0;
        for (int y = 0; y < H; ++y)
            for (int x = x0; x < x0 + 20; ++x)
                black += isBlack(out, x, y) ? 1 : 0;
        // The mean column of a block is x0 + 9.5; with W = 160, the block from 40 expects 49.5 /
        // 159 = 0.31.
        const double expectedShare = (x0 + 9.5) / (W - 1);
        EXPECT_NEAR(static_cast<double>(black) / (20 * H), expectedShare, 0.05) << "columns from " << x0;
    }
}

// Says whether cell (x, y) of a white picture must be black for the given seed and fade.
struct HoleCase
{
    int x;
    int y;
    int seed;
    float fade;
    bool hole;
};

class DissolveHoles : public ::testing::TestWithParam<HoleCase>
{
};

// Noise values worked out by hand from the position hash, e.g. cell (1, 0) with seed 0 gives 0.080.
TEST_P(DissolveHoles, HashDecidesEachCell)
{
    const auto c = GetParam();
    const Grid out = dissolve(whiteGrid(), c.fade, c.seed);
    EXPECT_EQ(isBlack(out, c.x, c.y), c.hole);
}

// The cases fit a hole wherever the noise is below a threshold, 0.5 without fade and x / 159 with
// full fade. Cell (5, 7) with seed 1 has noise 0.138: below 0.5, so it goes, but above 5 / 159 =
// 0.031, so it stays under full fade.
INSTANTIATE_TEST_SUITE_P(Table, DissolveHoles,
                         ::testing::Values(HoleCase{1, 0, 0, 0.0f, true},       // noise 0.080
                                           HoleCase{0, 1, 0, 0.0f, false},      // 0.678
                                           HoleCase{5, 7, 1, 0.0f, true},       // 0.138
                                           HoleCase{5, 7, 1, 1.0f, false},      // ... above the ramp's 0.031
                                           HoleCase{159, 119, 1, 0.0f, true},   // 0.285
                                           HoleCase{80, 60, 42, 0.0f, false},   // 0.884
                                           HoleCase{13, 100, 99, 0.0f, true},   // 0.336
                                           HoleCase{13, 100, 99, 1.0f, false},  // ... above 0.082
                                           HoleCase{2, 3, 7, 0.0f, false},      // 0.792
                                           HoleCase{100, 20, 7, 1.0f, false})); // 0.781 above 0.629

TEST(Distortions, DissolveWithoutFadeKnocksOutAboutHalfEvenly)
{
    for (const int seed : {0, 1, 50, 99})
    {
        const Grid out = dissolve(whiteGrid(), 0.0f, seed);
        int black = 0;
        int blackLeftHalf = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (isBlack(out, x, y))
                {
                    ++black;
                    blackLeftHalf += x < W / 2 ? 1 : 0;
                }
        const double share = static_cast<double>(black) / (W * H);
        EXPECT_NEAR(share, 0.5, 0.03) << "seed " << seed;
        // Tells an even spread from a ramp that also removes half the cells: the full-fade ramp
        // would have only about a quarter of its holes in the left half.
        EXPECT_NEAR(static_cast<double>(blackLeftHalf) / black, 0.5, 0.03) << "seed " << seed;
    }
}

TEST(Distortions, DissolvePunchesTheSameHolesInAnyPicture)
{
    const Grid picture = gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            // No channel falls below 0.2, so a black cell in the output must be a hole. Red
            // changes with x and green with y, which gives each cell its own colour and would
            // expose a cell taken from elsewhere.
            r = 0.2f + static_cast<float>(x) / 400.0f;
            g = 0.3f + static_cast<float>(y) / 300.0f;
            b = 0.5f;
        });
    for (const float fade : {0.0f, 0.4f, 1.0f})
    {
        const Grid holes = dissolve(whiteGrid(), fade, 7);
        const Grid out = dissolve(picture, fade, 7);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                // The assertion ends the test at the first mismatch, which avoids a message for
                // every remaining cell.
                ASSERT_EQ(isBlack(out, x, y), isBlack(holes, x, y)) << x << ", " << y;
                if (!isBlack(out, x, y))
                {
                    ASSERT_TRUE(sameCell(out, x, y, picture, x, y));
                }
            }
    }
}

TEST(Distortions, DissolveOnASingleColumnStaysDefined)
{
    // One column has no width to ramp across: it behaves as the left edge.
    const Grid column = whiteGrid(1, 400);
    // A ramp of x / (width - 1) would be 0 / 0 here. Taken as the left edge the chance is 0, so
    // full fade must return the column unchanged.
    EXPECT_TRUE(sameGrid(dissolve(column, 1.0f, 3), column));
    const Grid out = dissolve(column, 0.0f, 3);
    int black = 0;
    for (int y = 0; y < 400; ++y)
        black += isBlack(out, 0, y) ? 1 : 0;
    // Half of 400 cells is 200, and independent noise would have a standard deviation of 10, so
    // both limits lie eight deviations away.
    EXPECT_GT(black, 120);
    EXPECT_LT(black, 280);
}
} // namespace
