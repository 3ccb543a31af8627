/*
 * Checks treatment 6, which blurs the picture, takes its gradient and shows the strength of that
 * gradient as grey, optionally inverted. Flat pictures must give no response, single lines must
 * give two symmetric flanks, and a dim line makes the gain measurable. Bright lines are used for
 * the position of the response only, since their values would clip; the dim one is used for exact
 * amounts.
 */
#include "image/Treatments.h"

#include "GridFixtures.h"
#include "TreatmentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TreatmentFixtures;

namespace
{
using GridFixtures::gridFrom;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Edge

TEST(Treatments, EdgeOfAFlatPictureIsBlackOrWhiteInverted)
{
    // A constant picture has no gradient, so its brightness must not matter. The greys above 0
    // also expose borders treated as black, which would show up as a frame around the picture.
    for (const float grey : {0.0f, 0.3f, 1.0f})
        for (const bool invert : {false, true})
        {
            Settings settings = withTreatment(6);
            settings.edge_invert = invert;
            const float expected = invert ? 1.0f : 0.0f;
            EXPECT_TRUE(
                matchesEverywhere(ImageEngine::applyTreatment(uniformGrid(grey, grey, grey), settings),
                                  [&](int, int, float& r, float& g, float& b) { r = g = b = expected; }))
                << "grey " << grey << " invert " << invert;
        }
}

struct LineCase
{
    bool vertical; // a full-height column, else a full-width row
    int at;
};

class EdgeLine : public ::testing::TestWithParam<LineCase>
{
};

// The blur widens a one-cell line to three, so the gradient answers on both flanks but not on the line
// (there only rounding residue of the fixed summation order remains).
TEST_P(EdgeLine, RespondsBesideALineButNotOnIt)
{
    const auto c = GetParam();
    const Grid source = gridFrom([&](int x, int y, float& r, float& g, float& b)
                                 { r = g = b = (c.vertical ? x : y) == c.at ? 1.0f : 0.0f; });
    const Grid out = ImageEngine::applyTreatment(source, withTreatment(6));

    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const int distance = std::abs((c.vertical ? x : y) - c.at);
            const size_t i = out.index(x, y);
            ASSERT_EQ(out.red[i], out.green[i]);
            ASSERT_EQ(out.red[i], out.blue[i]);
            // Across the line the blurred values are 0, 1/3, 1/3, 1/3, 0. Distances 1 and 2
            // compare 1/3 with 0, and distance 0 compares two equal thirds. From distance 3 on
            // both neighbours are exactly 0, hence the comparison without tolerance there.
            if (distance == 1 || distance == 2)
                ASSERT_GT(out.red[i], 0.1f) << x << ", " << y;
            else if (distance == 0)
                ASSERT_LT(out.red[i], 1.0e-6f) << x << ", " << y;
            else
                ASSERT_EQ(out.red[i], 0.0f) << x << ", " << y;
        }
    // Mirror-symmetric response on the two sides of the line.
    for (const int d : {1, 2})
    {
        const size_t before = c.vertical ? out.index(c.at - d, 60) : out.index(80, c.at - d);
        const size_t after = c.vertical ? out.index(c.at + d, 60) : out.index(80, c.at + d);
        EXPECT_FLOAT_EQ(out.red[before], out.red[after]);
    }
}

// The smallest position is 4 because the flank two cells away reads two cells further through
// gradient and blur: 4 - 2 - 2 = 0 just stays inside the grid.
INSTANTIATE_TEST_SUITE_P(Lines, EdgeLine,
                         ::testing::Values(LineCase{true, 5}, LineCase{true, 80}, LineCase{true, 154},
                                           LineCase{false, 4}, LineCase{false, 60}, LineCase{false, 115}));

TEST(Treatments, EdgeStrengthScalesTheResponse)
{
    // A dim line keeps the response far from clipping.
    const Grid source =
        gridFrom([](int x, int, float& r, float& g, float& b) { r = g = b = x == 80 ? 0.05f : 0.0f; });
    auto responseAt = [&](float strength, bool invert, int x)
    {
        Settings settings = withTreatment(6);
        settings.edge_strength = strength;
        settings.edge_invert = invert;
        const Grid out = ImageEngine::applyTreatment(source, settings);
        return out.red[out.index(x, 50)];
    };
    for (const int x : {78, 79})
    {
        const float half = responseAt(25.0f, false, x);
        const float normal = responseAt(50.0f, false, x);
        const float full = responseAt(100.0f, false, x);
        // Blurred to a 3-wide ridge of 0.05 / 3, the Sobel kernel sees 4 x that on each flank; gain 2.
        EXPECT_NEAR(normal, 2.0f * 4.0f * 0.05f / 3.0f, 1.0e-6f);
        // The gain works out as strength / 25: 50 gives about 0.133 and 100 about 0.267, still
        // well below the clip at 1.
        EXPECT_NEAR(full, 2.0f * normal, 1.0e-6f);
        EXPECT_NEAR(normal, 2.0f * half, 1.0e-6f);
        EXPECT_LT(full, 1.0f);
        // Strength 0 removes the response altogether. Inverting is 1 minus the response, so it
        // then leaves plain white.
        EXPECT_EQ(responseAt(0.0f, false, x), 0.0f);
        EXPECT_EQ(responseAt(0.0f, true, x), 1.0f);
        EXPECT_NEAR(responseAt(50.0f, true, x), 1.0f - normal, 1.0e-6f);
    }
}
} // namespace
