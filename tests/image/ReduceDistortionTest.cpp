/*
 * Checks that distortion 7 fills each 10 by 10 block with its mean colour, plane by plane. The
 * test averages the blocks of a varied source itself and compares those means with the distorted
 * grid, at full size and at a size that cuts the edge blocks short.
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
using GridFixtures::gridFrom;
using ImageEngine::Grid;

// ---------------------------------------------------------------------------------------------------------
// Reduce

TEST(Distortions, ReduceAveragesTenByTenBlocks)
{
    // On the 25 by 13 grid the last column of blocks is 5 cells wide and the last row 3 cells
    // high.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{W, H}, {25, 13}})
    {
        const Grid source = gridFrom(
            [](int x, int y, float& r, float& g, float& b)
            {
                // Each plane has its own formula, so a mean taken from the wrong plane would not
                // match.
                r = static_cast<float>((x * 7 + y * 3) % 256) / 255.0f;
                g = static_cast<float>((x * x + y * 11) % 256) / 255.0f;
                b = static_cast<float>((x * y * 5 + 11) % 256) / 255.0f;
            },
            w, h);
        const Grid out = ImageEngine::applyDistortion(source, withDistortion(7));
        int blocks = 0;
        for (int by = 0; by < h; by += 10)
            for (int bx = 0; bx < w; bx += 10)
            {
                // Summed in double to keep the test's own rounding far below the 1.0e-5 tolerance.
                double sum[3] = {0.0, 0.0, 0.0};
                int cells = 0;
                for (int y = by; y < std::min(by + 10, h); ++y)
                    for (int x = bx; x < std::min(bx + 10, w); ++x)
                    {
                        const size_t i = source.index(x, y);
                        sum[0] += source.red[i];
                        sum[1] += source.green[i];
                        sum[2] += source.blue[i];
                        // The divisor is the number of cells present: the corner block of the 25
                        // by 13 grid has 5 * 3 = 15, not 100.
                        ++cells;
                    }
                for (int y = by; y < std::min(by + 10, h); ++y)
                    for (int x = bx; x < std::min(bx + 10, w); ++x)
                    {
                        const size_t i = out.index(x, y);
                        ASSERT_NEAR(out.red[i], sum[0] / cells, 1.0e-5) << x << ", " << y;
                        ASSERT_NEAR(out.green[i], sum[1] / cells, 1.0e-5) << x << ", " << y;
                        ASSERT_NEAR(out.blue[i], sum[2] / cells, 1.0e-5) << x << ", " << y;
                        ASSERT_TRUE(sameCell(out, x, y, out, bx, by)) << "blocks are uniform";
                    }
                ++blocks;
            }
        if (w == W && h == H)
        {
            EXPECT_EQ(blocks, 16 * 12);
        }
    }
}
} // namespace
