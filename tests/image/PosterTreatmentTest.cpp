/*
 * Checks treatment 5, which rounds each plane of a picture to a set number of evenly spaced
 * levels. A table of level count, input and expected output drives a parameterised test on uniform
 * grey grids, and a second test gives the three planes different values. Both go through
 * applyTreatment and compare the whole result with matchesEverywhere.
 */
#include "image/Treatments.h"

#include "GridFixtures.h"
#include "TreatmentFixtures.h"

#include <gtest/gtest.h>

using namespace TreatmentFixtures;

namespace
{
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Poster

struct PosterCase
{
    // A float because fractional counts are legal input: the treatment turns them into a whole
    // number of levels, as the last table rows show.
    float levels;
    float in;
    float out;
};

class PosterLevels : public ::testing::TestWithParam<PosterCase>
{
};

TEST_P(PosterLevels, QuantisesToEvenSteps)
{
    const auto c = GetParam();
    Settings settings = withTreatment(5);
    settings.poster_levels = c.levels;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.in, c.in, c.in), settings);
    EXPECT_TRUE(matchesEverywhere(out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.out; }));
}

// The expected values follow round(in * (n - 1)) / (n - 1) for n levels. With 4 levels, 0.2 * 3 =
// 0.6 rounds to 1 and gives 1/3, while 0.1 * 3 = 0.3 rounds to 0.
INSTANTIATE_TEST_SUITE_P(Table, PosterLevels,
                         ::testing::Values(PosterCase{2, 0.0f, 0.0f}, PosterCase{2, 0.49f, 0.0f},
                                           PosterCase{2, 0.5f, 1.0f}, // halves round up
                                           PosterCase{2, 0.51f, 1.0f}, PosterCase{2, 1.0f, 1.0f},
                                           PosterCase{4, 0.1f, 0.0f}, PosterCase{4, 0.2f, 1.0f / 3.0f},
                                           PosterCase{4, 0.5f, 2.0f / 3.0f}, PosterCase{4, 0.9f, 1.0f},
                                           PosterCase{16, 0.5f, 8.0f / 15.0f},
                                           PosterCase{1.0f, 0.5f, 1.0f},        // fewer than 2 counts as 2
                                           PosterCase{4.4f, 0.5f, 2.0f / 3.0f}, // 4 levels
                                           PosterCase{2.5f, 0.3f, 0.0f},        // ties to even: 2 levels
                                           PosterCase{3.5f, 0.5f, 2.0f / 3.0f}  // ties to even: 4 levels
                                           ));

TEST(Treatments, PosterTreatsEachPlaneOnItsOwn)
{
    Settings settings = withTreatment(5);
    settings.poster_levels = 2.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(0.2f, 0.5f, 0.9f), settings);
    EXPECT_TRUE(matchesEverywhere(out,
                                  [](int, int, float& r, float& g, float& b)
                                  {
                                      // With 2 levels the cut lies at 0.5, so red falls to 0 while
                                      // green and blue rise to 1. Rounding one shared brightness
                                      // would give all three the same value.
                                      r = 0.0f;
                                      g = 1.0f;
                                      b = 1.0f;
                                  }));
}
} // namespace
