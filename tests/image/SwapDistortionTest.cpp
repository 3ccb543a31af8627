/*
 * Checks distortion 5, which exchanges whole bands of eight rows and leaves columns alone. One
 * test holds seed 1 to a fixed list of pairs, another covers a bottom band that is too short, and
 * the last checks over many seeds that the exchanges are mutual and leave exactly one band in
 * place.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace DistortionFixtures;

namespace
{
using ImageEngine::Grid;

// ---------------------------------------------------------------------------------------------------------
// Swap

TEST(Distortions, SwapReferencePairs)
{
    const Grid source = positionGrid();
    const Grid out = ImageEngine::applyDistortion(source, withDistortion(5, 1));

    // Band 10 is its own partner, the odd one out once 15 bands are paired.
    std::map<int, int> partner{{10, 10}};
    for (const auto& [a, b] :
         std::vector<std::pair<int, int>>{{3, 6}, {11, 9}, {12, 5}, {2, 4}, {0, 8}, {14, 13}, {1, 7}})
    {
        partner[a] = b;
        partner[b] = a;
    }
    for (int y = 0; y < H; ++y)
    {
        // The band changes but the row inside it does not: row 25 is row 1 of band 3, whose
        // partner is 6, so it comes from row 6 * 8 + 1 = 49.
        const int fromRow = partner.at(y / 8) * 8 + y % 8;
        for (int x = 0; x < W; ++x)
            ASSERT_TRUE(sameCell(out, x, y, source, x, fromRow)) << x << ", " << y;
    }
}

TEST(Distortions, SwapSkipsRowsPastTheBottomOfAShortBand)
{
    // Height 13: band 0 is rows 0-7, band 1 only rows 8-12, so rows 5-7 have no partner.
    for (int seed = 0; seed < 5; ++seed)
    {
        const Grid source = positionGrid(6, 13);
        const Grid out = ImageEngine::applyDistortion(source, withDistortion(5, seed));
        for (int y = 0; y < 13; ++y)
        {
            // With two bands the only pair is 0 and 1, whatever the seed: row 2 comes from 10 and
            // row 11 from 3.
            const int fromRow = y < 5 ? y + 8 : (y < 8 ? y : y - 8);
            for (int x = 0; x < 6; ++x)
                ASSERT_TRUE(sameCell(out, x, y, source, x, fromRow)) << x << ", " << y;
        }
    }
}

TEST(Distortions, SwapExchangesSevenPairsOfWholeBands)
{
    for (int seed = 0; seed < 20; ++seed)
    {
        const Grid out = ImageEngine::applyDistortion(positionGrid(), withDistortion(5, seed));
        std::vector<int> bandFrom;
        for (int band = 0; band < 15; ++band)
        {
            const int from = sourceRow(out, 0, band * 8) / 8;
            for (int y = band * 8; y < band * 8 + 8; ++y)
                for (int x = 0; x < W; ++x)
                {
                    ASSERT_EQ(sourceRow(out, x, y), from * 8 + y % 8);
                    ASSERT_EQ(sourceColumn(out, x, y), x);
                }
            bandFrom.push_back(from);
        }
        int inPlace = 0;
        for (int band = 0; band < 15; ++band)
        {
            // Following the source twice must lead back: if band 3 shows band 6, band 6 must show
            // band 3.
            ASSERT_EQ(bandFrom[static_cast<size_t>(bandFrom[static_cast<size_t>(band)])], band)
                << "swaps are mutual";
            inPlace += bandFrom[static_cast<size_t>(band)] == band ? 1 : 0;
        }
        EXPECT_EQ(inPlace, 1) << "seed " << seed;
    }
}
} // namespace
