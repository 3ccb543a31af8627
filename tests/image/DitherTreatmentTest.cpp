/*
 * Checks treatment 2, which turns a picture into pure black and white cells by comparing them with
 * a threshold that varies over a repeating 8 x 8 tile. Uniform greys show which matrix positions
 * light up at full spread, and a spread of 0 reduces the tile to a single threshold. A patterned
 * picture then confirms that no intermediate values or colours survive.
 */
#include "image/Treatments.h"

#include "GridFixtures.h"
#include "TreatmentFixtures.h"

#include <gtest/gtest.h>

using namespace TreatmentFixtures;

namespace
{
using GridFixtures::patternGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Dither

// The 8 x 8 threshold order, as the look was designed.
constexpr int bayerOrder[8][8] = {{0, 16, 4, 20, 1, 17, 5, 21},     {48, 32, 52, 36, 49, 33, 53, 37},
                                  {12, 28, 8, 24, 13, 29, 9, 25},   {60, 44, 56, 40, 61, 45, 57, 41},
                                  {3, 19, 7, 23, 2, 18, 6, 22},     {51, 35, 55, 39, 50, 34, 54, 38},
                                  {15, 31, 11, 27, 14, 30, 10, 26}, {63, 47, 59, 43, 62, 46, 58, 42}};

class DitherLevels : public ::testing::TestWithParam<int>
{
};

// A grey of m / 64 at the default threshold lights exactly the m matrix positions below m.
TEST_P(DitherLevels, LightsTheMatrixPositionsBelowTheGreyLevel)
{
    const int m = GetParam();
    // Sixty-fourths are exact in a float, so a grey can sit right on a matrix step. With m = 16,
    // order 0 at (0, 0) is lit and order 16 at (1, 0) stays dark.
    const float grey = static_cast<float>(m) / 64.0f;
    Settings settings = withTreatment(2);
    settings.dither_threshold = 128.0f;
    settings.dither_spread = 1.0f;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(grey, grey, grey), settings);
    EXPECT_TRUE(matchesEverywhere(out, [&](int x, int y, float& r, float& g, float& b)
                                  { r = g = b = bayerOrder[y % 8][x % 8] < m ? 1.0f : 0.0f; }));
}

// 0 lights no cell and 64 lights them all; 31, 32 and 33 step across the middle, where one more
// cell per tile lights up at a time.
INSTANTIATE_TEST_SUITE_P(Greys, DitherLevels, ::testing::Values(0, 1, 7, 16, 31, 32, 33, 48, 63, 64));

struct PlainThresholdCase
{
    float threshold;
    float grey;
    float expected;
};

class DitherPlainThreshold : public ::testing::TestWithParam<PlainThresholdCase>
{
};

TEST_P(DitherPlainThreshold, WithoutSpreadIsOneThresholdForAllCells)
{
    const auto c = GetParam();
    Settings settings = withTreatment(2);
    settings.dither_spread = 0.0f;
    settings.dither_threshold = c.threshold;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.grey, c.grey, c.grey), settings);
    EXPECT_TRUE(
        matchesEverywhere(out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.expected; }));
}

// The threshold is on a 0 to 255 scale and must be exceeded: 128 is about 0.502, so 0.5 stays dark
// and 0.51 lights, while 127 is about 0.498 and lets 0.5 through.
INSTANTIATE_TEST_SUITE_P(Table, DitherPlainThreshold,
                         ::testing::Values(PlainThresholdCase{0.0f, 0.0f, 0.0f}, // black stays black
                                           PlainThresholdCase{0.0f, 1.0f / 255.0f, 1.0f},
                                           PlainThresholdCase{255.0f, 1.0f, 0.0f}, // nothing exceeds 1
                                           PlainThresholdCase{128.0f, 0.5f, 0.0f},
                                           PlainThresholdCase{128.0f, 0.51f, 1.0f},
                                           PlainThresholdCase{127.0f, 0.5f, 1.0f}));

TEST(Treatments, DitherGivesPureBlackAndWhiteOnAPicture)
{
    const Grid out = ImageEngine::applyTreatment(patternGrid(), withTreatment(2));
    int lit = 0;
    for (size_t i = 0; i < out.red.size(); ++i)
    {
        ASSERT_TRUE(out.red[i] == 0.0f || out.red[i] == 1.0f) << out.red[i];
        ASSERT_EQ(out.green[i], out.red[i]);
        ASSERT_EQ(out.blue[i], out.red[i]);
        lit += out.red[i] > 0.0f ? 1 : 0;
    }
    // Both bounds are needed: an all-black or all-white result would pass the checks in the loop.
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, static_cast<int>(out.red.size()));
}
} // namespace
