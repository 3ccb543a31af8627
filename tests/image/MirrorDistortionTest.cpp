/*
 * Checks distortion 3, which replaces the right half, the bottom half or both with a reversed copy
 * of the opposite half. Each flag pair runs on a position grid, so every output cell can be traced
 * to the source cell it came from.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace DistortionFixtures;

namespace
{
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Mirror

struct MirrorCase
{
    bool h;
    bool v;
    // The expected outcome is kept apart from the flags because with neither flag set both halves
    // are still mirrored.
    bool flipsRight;
    bool flipsBottom;
};

class MirrorHalves : public ::testing::TestWithParam<MirrorCase>
{
};

TEST_P(MirrorHalves, CopiesTheKeptHalfReversed)
{
    const auto c = GetParam();
    Settings settings = withDistortion(3);
    settings.mirror_h = c.h;
    settings.mirror_v = c.v;
    // The 7 by 5 grid covers odd sides, where the middle column and row map to themselves: x 3
    // gives 7 - 1 - 3 = 3.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{W, H}, {7, 5}})
    {
        const Grid source = positionGrid(w, h);
        const Grid out = ImageEngine::applyDistortion(source, settings);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Only the far half is redirected: with width 7, column 5 reads column 1, while
                // column 1 reads itself.
                const int fromX = (c.flipsRight && x >= w / 2) ? w - 1 - x : x;
                const int fromY = (c.flipsBottom && y >= h / 2) ? h - 1 - y : y;
                ASSERT_TRUE(sameCell(out, x, y, source, fromX, fromY))
                    << w << "x" << h << " at " << x << ", " << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, MirrorHalves,
                         ::testing::Values(MirrorCase{false, false, true, true}, // neither flag: both mirrors
                                           MirrorCase{true, false, true, false},
                                           MirrorCase{false, true, false, true},
                                           MirrorCase{true, true, true, true}));
} // namespace
