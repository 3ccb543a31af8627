/*
 * Pins the random stream behind the distortions: how a seed is mixed, which values come out, and
 * how they become fractions, integers and shuffles. Fixed reference lists catch a change in the
 * exact sequence, while the range and permutation tests check general properties. Draw counts are
 * tested as well, because one generator feeds successive decisions and an extra draw would shift
 * all later results.
 */
#include "image/DistortionRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

namespace
{
using ImageEngine::DistortionRandom;

std::vector<int> identity(int count)
{
    std::vector<int> list(static_cast<size_t>(count));
    std::iota(list.begin(), list.end(), 0);
    return list;
}

struct SeedCase
{
    int distortion;
    int distSeed;
    std::uint32_t seed;
};

class DistortionSeed : public ::testing::TestWithParam<SeedCase>
{
};

// The table fits distSeed * 7919 + distortion * 101 + 13: distortion 7 with user seed 99 gives
// 783981 + 707 + 13 = 784701.
TEST_P(DistortionSeed, MixesDistortionIndexAndUserSeed)
{
    const auto c = GetParam();
    EXPECT_EQ(DistortionRandom::seedFor(c.distortion, c.distSeed), c.seed);
}

INSTANTIATE_TEST_SUITE_P(Table, DistortionSeed,
                         ::testing::Values(SeedCase{1, 1, 8033u}, SeedCase{6, 1, 8538u},
                                           SeedCase{5, 1, 8437u}, SeedCase{2, 1, 8134u}, SeedCase{1, 0, 114u},
                                           SeedCase{7, 99, 784701u}));

TEST(DistortionRandom, IsTheStandardMersenneTwister)
{
    // The standard's check value: the 10000th output after default seeding (5489) is 4123659995.
    DistortionRandom random(5489u);
    for (int i = 0; i < 9999; ++i)
        random.randomUnit();
    // The fraction is the top 24 of the 32 bits divided by 2^24. A float holds 24 bits exactly, so
    // the comparison needs no tolerance.
    EXPECT_EQ(random.randomUnit(), static_cast<float>(4123659995u >> 8) / 16777216.0f);
}

// The expected list depends on the order of the swaps as well as on the seed: a shuffle that
// walked the list the other way would still give a valid permutation but fail here.
TEST(DistortionRandom, SwapReferenceShuffle)
{
    DistortionRandom random(DistortionRandom::seedFor(5, 1));
    std::vector<int> bands = identity(15);
    random.shuffleInPlace(bands);
    EXPECT_EQ(bands, (std::vector<int>{3, 6, 11, 9, 12, 5, 2, 4, 0, 8, 14, 13, 1, 7, 10}));
}

TEST(DistortionRandom, ShiftReferenceOffsets)
{
    DistortionRandom random(DistortionRandom::seedFor(2, 1));
    std::vector<int> offsets;
    for (int i = 0; i < 5; ++i)
        offsets.push_back(random.randomInt(-15, 15));
    EXPECT_EQ(offsets, (std::vector<int>{-1, -3, -8, 9, 5}));
}

struct RangeCase
{
    int lo;
    int hi;
};

class RandomIntRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(RandomIntRange, StaysInsideAndReachesEveryValue)
{
    const auto c = GetParam();
    DistortionRandom random(static_cast<std::uint32_t>(1234 + c.hi));
    std::set<int> seen;
    // The widest range, -50 to 50, has 101 values, so 5000 draws give about 50 hits per value and
    // a missing one points to a wrong bound.
    for (int i = 0; i < 5000; ++i)
    {
        const int v = random.randomInt(c.lo, c.hi);
        ASSERT_GE(v, c.lo);
        ASSERT_LE(v, c.hi);
        seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RandomIntRange,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{-1, 1}, RangeCase{5, 9},
                                           RangeCase{-15, 15}, RangeCase{-35, 35}, RangeCase{-50, 50}));

TEST(DistortionRandom, EachCallConsumesTheDrawsItShould)
{
    // Two generators from one seed stay in step when they consume the same number of draws.
    auto inStep = [](DistortionRandom& a, DistortionRandom& b) { return a.randomUnit() == b.randomUnit(); };
    {
        DistortionRandom a(77u), b(77u);
        EXPECT_EQ(a.randomInt(4, 4), 4);
        b.randomUnit();
        EXPECT_TRUE(inStep(a, b)) << "a one-value range still takes a draw";
    }
    {
        DistortionRandom a(77u), b(77u);
        std::vector<int> none;
        std::vector<int> one{42};
        a.shuffleInPlace(none);
        a.shuffleInPlace(one);
        EXPECT_EQ(one, std::vector<int>{42});
        EXPECT_TRUE(inStep(a, b)) << "lists of zero or one entry take no draws";
    }
    {
        DistortionRandom a(8437u), b(8437u);
        std::vector<int> list = identity(15);
        a.shuffleInPlace(list);
        // The last remaining entry has nowhere left to go, so n entries cost n - 1 draws.
        for (int i = 0; i < 14; ++i)
            b.randomUnit();
        EXPECT_TRUE(inStep(a, b)) << "fifteen entries take fourteen draws";
    }
}

TEST(DistortionRandom, ShuffleIsAPermutationThatDependsOnTheSeed)
{
    std::set<std::vector<int>> orders;
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        DistortionRandom random(seed);
        std::vector<int> list = identity(300);
        random.shuffleInPlace(list);
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        // Sorting back to 0..299 proves that no entry was lost or doubled.
        ASSERT_EQ(sorted, identity(300));
        orders.insert(list);
    }
    EXPECT_EQ(orders.size(), 20u);
}

TEST(DistortionRandom, UnitFractionsAreMultiplesOfTwoToTheMinus24InsideZeroToOne)
{
    DistortionRandom random(99u);
    float smallest = 1.0f;
    float largest = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float v = random.randomUnit();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        const float scaled = v * 16777216.0f;
        // Multiplying by 2^24 only changes the exponent, so the cast to int and back preserves the
        // value only when it is a whole number of steps.
        ASSERT_EQ(scaled, static_cast<float>(static_cast<int>(scaled)));
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    EXPECT_LT(smallest, 0.01f);
    EXPECT_GT(largest, 0.99f);
}
} // namespace
