/*
 * Runs uniform pictures and one patterned picture through treatment 1 and compares every cell with
 * a grey worked out by hand. The parameterised test feeds each table row to withTreatment, sets
 * brightness and contrast, and expects the same value in all three planes. A second test leaves
 * the settings as withTreatment gives them and recomputes the luminance cell by cell.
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
// Gray

struct GrayCase
{
    float bright;
    float contrast;
    float r, g, b;
    float expected;
};

class GrayTreatment : public ::testing::TestWithParam<GrayCase>
{
};

TEST_P(GrayTreatment, AppliesBrightnessAndContrastToLuminance)
{
    const GrayCase c = GetParam();
    Settings settings = withTreatment(1);
    settings.gray_bright = c.bright;
    settings.gray_contrast = c.contrast;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.r, c.g, c.b), settings);
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.expected; }, 2.0e-6f));
}

// The rows fit (luminance - 0.5) * gain + 0.5 + bright / 200, clipped to 0..1. The gain is 0 at
// contrast -100, 1 at 0, 3 at 50 and 5 at 100. For -50, 50 and grey 0.6 that is 0.1 * 3 + 0.5 -
// 0.25 = 0.55.
INSTANTIATE_TEST_SUITE_P(
    Table, GrayTreatment,
    ::testing::Values(GrayCase{0, -100, 0.9f, 0.2f, 0.4f, 0.5f},    // no contrast: flat mid grey
                      GrayCase{100, -100, 0.1f, 0.1f, 0.1f, 1.0f},  // ... lifted to white
                      GrayCase{-100, -100, 0.9f, 0.9f, 0.9f, 0.0f}, // ... pushed to black
                      GrayCase{0, 0, 1.0f, 0.0f, 0.0f, 0.299f},     // plain luminance weights
                      GrayCase{0, 0, 0.0f, 1.0f, 0.0f, 0.587f}, GrayCase{0, 0, 0.0f, 0.0f, 1.0f, 0.114f},
                      GrayCase{0, 0, 1.0f, 1.0f, 1.0f, 1.0f},
                      GrayCase{0, 100, 0.6f, 0.6f, 0.6f, 1.0f},     // contrast x5 clips above
                      GrayCase{0, 100, 0.45f, 0.45f, 0.45f, 0.25f}, // ... and spreads around 0.5
                      GrayCase{0, -50, 0.9f, 0.9f, 0.9f, 0.7f},     // contrast x0.5
                      GrayCase{-50, 50, 0.6f, 0.6f, 0.6f, 0.55f},   // contrast x3, offset -0.25
                      GrayCase{50, 0, 0.3f, 0.3f, 0.3f, 0.55f},     // offset +0.25
                      GrayCase{100, 100, 0.2f, 0.2f, 0.2f, 0.0f})); // clips below

TEST(Treatments, GrayAtNeutralSettingsIsTheLuminanceOfEveryCell)
{
    const Grid source = patternGrid();
    const Grid out = ImageEngine::applyTreatment(source, withTreatment(1));
    EXPECT_TRUE(matchesEverywhere(
        out,
        [&](int x, int y, float& r, float& g, float& b)
        {
            // The sum is taken in double and narrowed once, so the small tolerance only has to
            // absorb rounding.
            const size_t i = source.index(x, y);
            r = g = b =
                static_cast<float>(0.299 * source.red[i] + 0.587 * source.green[i] + 0.114 * source.blue[i]);
        },
        2.0e-6f));
}
} // namespace
