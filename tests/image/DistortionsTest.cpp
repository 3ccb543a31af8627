/*
 * Runs distortion kinds 1 to 7 through checks that hold whatever the effect looks like: the result
 * is repeatable, keeps its size, stays within 0 to 1 and depends on the seed only where noise is
 * used. Kinds outside that range must hand the source back unchanged. The look of a particular
 * effect is not examined here.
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
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Properties every distortion shares

class EveryDistortion : public ::testing::TestWithParam<int>
{
};

TEST_P(EveryDistortion, KeepsSizeAndSourceAndRepeatsItself)
{
    const Grid source = patternGrid();
    // applyDistortion gets the source grid itself, so a copy taken beforehand is needed to notice
    // writes to it.
    const Grid before = source;
    const Settings settings = withDistortion(GetParam(), 17);

    const Grid first = ImageEngine::applyDistortion(source, settings);
    const Grid second = ImageEngine::applyDistortion(source, settings);

    EXPECT_TRUE(sameGrid(source, before)) << "the source must not be touched";
    EXPECT_TRUE(sameGrid(first, second)) << "same settings, same picture";
    ASSERT_EQ(first.width, W);
    ASSERT_EQ(first.height, H);
    ASSERT_EQ(first.red.size(), source.red.size());
    ASSERT_EQ(first.green.size(), source.red.size());
    ASSERT_EQ(first.blue.size(), source.red.size());
    // NaN fails this check too, since both of its comparisons are false.
    for (const auto* plane : {&first.red, &first.green, &first.blue})
        for (const float v : *plane)
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    EXPECT_FALSE(sameGrid(first, source)) << "the default settings visibly change the picture";
}

TEST_P(EveryDistortion, FollowsTheSeedOnlyWhenRandom)
{
    const int distortion = GetParam();
    const bool random = distortion != 3 && distortion != 7; // Mirror and Reduce have no noise
    const Grid source = patternGrid();
    // The check works both ways: noisy kinds must differ for each pair, and the other two must
    // ignore the seed. Seed 0 has to act as a seed of its own.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {0, 99}, {40, 41}})
    {
        const Grid first = ImageEngine::applyDistortion(source, withDistortion(distortion, a));
        const Grid second = ImageEngine::applyDistortion(source, withDistortion(distortion, b));
        EXPECT_EQ(sameGrid(first, second), !random) << "seeds " << a << " and " << b;
    }
}

TEST_P(EveryDistortion, WorksOnSmallOddGrids)
{
    // Grids without cells still carry a width and height, such as 0 by 5, and a one-cell grid has
    // no neighbour to read from. Only the dimensions are compared.
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}, {1, 1}, {1, 17}, {21, 13}, {9, 30}})
    {
        const Grid source = positionGrid(w, h);
        const Grid out = ImageEngine::applyDistortion(source, withDistortion(GetParam(), 3));
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        ASSERT_EQ(out.red.size(), source.red.size());
    }
}

// The end of Range is exclusive, so 8 is not run here and turns up below as an unknown kind.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryDistortion, ::testing::Range(1, 8));

TEST(Distortions, NoneAndUnknownKindsReturnTheSource)
{
    const Grid source = patternGrid();
    for (const int distortion : {0, -3, 8, 42})
        EXPECT_TRUE(sameGrid(ImageEngine::applyDistortion(source, withDistortion(distortion)), source))
            << "distortion " << distortion;
}
} // namespace
