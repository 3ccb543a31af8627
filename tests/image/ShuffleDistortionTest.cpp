/*
 * Checks distortion 1, which rearranges the picture in blocks of 8 by 8 cells. The tests decode
 * each output cell of a positionGrid to its source position, which shows whether blocks stay
 * whole, whether each is used once and how far they travel. shuffle_locality is covered at both
 * ends of its range, and a grid with cut edge blocks checks that cells come only from inside the
 * picture.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace DistortionFixtures;

namespace
{
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Shuffle

struct ShuffleCase
{
    float locality;
    int seed;
};

class ShuffleBlocks : public ::testing::TestWithParam<ShuffleCase>
{
};

TEST_P(ShuffleBlocks, RearrangesWhole8x8BlocksEachUsedOnce)
{
    const auto c = GetParam();
    Settings settings = withDistortion(1, c.seed);
    settings.shuffle_locality = c.locality;
    const Grid out = ImageEngine::applyDistortion(positionGrid(), settings);

    std::set<std::pair<int, int>> used;
    int moved = 0;
    for (int by = 0; by < H; by += 8)
        for (int bx = 0; bx < W; bx += 8)
        {
            // The top left cell names the source block; the inner loops then hold the other cells
            // of the block to the same move.
            const int fromX = sourceColumn(out, bx, by);
            const int fromY = sourceRow(out, bx, by);
            ASSERT_EQ(fromX % 8, 0);
            ASSERT_EQ(fromY % 8, 0);
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                {
                    ASSERT_EQ(sourceColumn(out, bx + i, by + j), fromX + i);
                    ASSERT_EQ(sourceRow(out, bx + i, by + j), fromY + j);
                }
            used.insert({fromX, fromY});
            moved += (fromX != bx || fromY != by) ? 1 : 0;
        }
    // 300 output blocks drawing on 300 different sources can only be a permutation, so a block
    // used twice would make the set smaller.
    EXPECT_EQ(used.size(), 300u) << "every source block appears exactly once";
    EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ShuffleBlocks,
                         ::testing::Values(ShuffleCase{0.0f, 1}, ShuffleCase{0.0f, 77}, ShuffleCase{0.5f, 2},
                                           ShuffleCase{1.0f, 1}, ShuffleCase{1.0f, 99}));

TEST(Distortions, ShuffleLocalityKeepsBlocksNearHome)
{
    // Mean wrapped distance, in blocks, between where a block ends up and where it came from.
    auto meanTravel = [](float locality)
    {
        double total = 0.0;
        int blocks = 0;
        // Averaged over ten seeds so that the comparison does not hang on one lucky arrangement.
        for (int seed = 0; seed < 10; ++seed)
        {
            Settings settings = withDistortion(1, seed);
            settings.shuffle_locality = locality;
            const Grid out = ImageEngine::applyDistortion(positionGrid(), settings);
            for (int by = 0; by < H; by += 8)
                for (int bx = 0; bx < W; bx += 8)
                {
                    const int dx = std::abs(sourceColumn(out, bx, by) - bx) / 8;
                    const int dy = std::abs(sourceRow(out, bx, by) - by) / 8;
                    // The full grid is 20 by 15 blocks and distance wraps at the edges, so a block
                    // seen 19 columns away counts as 1 column away.
                    total += std::hypot(std::min(dx, 20 - dx), std::min(dy, 15 - dy));
                    ++blocks;
                }
        }
        return total / blocks;
    };
    const double local = meanTravel(1.0f);
    const double global = meanTravel(0.0f);
    EXPECT_GT(local, 0.0);
    // Asks for a clear gap, with local travel under half the global one, so that a small chance
    // difference cannot pass.
    EXPECT_LT(local * 2.0, global);
}

TEST(Distortions, ShuffleOnACutGridMovesOnlyCellsThatExist)
{
    // 21 x 13: the right and bottom blocks are cut short.
    for (int seed = 0; seed < 20; ++seed)
    {
        // The columns split into blocks of 8, 8 and 5 and the rows into 8 and 5, so a full block
        // can be paired with one that lacks some of its cells.
        const Grid source = positionGrid(21, 13);
        const Grid out = ImageEngine::applyDistortion(source, withDistortion(1, seed));
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
            {
                const int fromX = sourceColumn(out, x, y);
                const int fromY = sourceRow(out, x, y);
                ASSERT_LT(fromX, 21);
                ASSERT_LT(fromY, 13);
                ASSERT_EQ(fromX % 8, x % 8) << "cells keep their place inside the block";
                ASSERT_EQ(fromY % 8, y % 8);
                ASSERT_TRUE(sameCell(out, x, y, source, fromX, fromY));
            }
    }
}
} // namespace
