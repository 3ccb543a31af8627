/*
 * Checks what treatments 0 to 6 have in common: output of the source's size with values in [0, 1],
 * an untouched source, and the same result on each run. The same styles are also run on empty,
 * tiny and odd-sized grids. A last test checks that style 0 and numbers outside the known range
 * hand back the source picture.
 */
#include "image/Treatments.h"

#include "GridFixtures.h"
#include "TreatmentFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TreatmentFixtures;

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Properties every style shares

class EveryTreatment : public ::testing::TestWithParam<int>
{
};

TEST_P(EveryTreatment, KeepsSizeRangeAndSourceAndRepeatsItself)
{
    const Grid source = patternGrid();
    const Grid before = source;
    const Settings settings = withTreatment(GetParam());

    const Grid first = ImageEngine::applyTreatment(source, settings);
    // A second run from the same input would expose state or randomness carried from one call to
    // the next.
    const Grid second = ImageEngine::applyTreatment(source, settings);

    EXPECT_TRUE(sameGrid(source, before)) << "the source must not be touched";
    EXPECT_TRUE(sameGrid(first, second));
    ASSERT_EQ(first.width, source.width);
    ASSERT_EQ(first.height, source.height);
    ASSERT_EQ(first.red.size(), source.red.size());
    ASSERT_EQ(first.green.size(), source.red.size());
    ASSERT_EQ(first.blue.size(), source.red.size());
    for (const auto* plane : {&first.red, &first.green, &first.blue})
        for (const float v : *plane)
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}

TEST_P(EveryTreatment, WorksOnSmallOddGrids)
{
    // Covers grids with no cells, in one or both directions, a single cell, and sizes that do not
    // divide evenly into larger blocks.
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}, {1, 1}, {3, 2}, {17, 9}, {9, 23}})
    {
        const Grid source = gridFrom(
            [](int x, int y, float& r, float& g, float& b)
            {
                // The three formulas stay within [0, 1]: red takes 0, 0.5 and 1, green 0 and 1,
                // and blue steps by thirds.
                r = static_cast<float>((x + y) % 3) * 0.5f;
                g = static_cast<float>(x % 2);
                b = static_cast<float>(y % 4) / 3.0f;
            },
            w, h);
        const Grid out = ImageEngine::applyTreatment(source, withTreatment(GetParam()));
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        ASSERT_EQ(out.red.size(), source.red.size());
    }
}

// Range leaves out its end value, so this runs styles 0 to 6.
INSTANTIATE_TEST_SUITE_P(Styles, EveryTreatment, ::testing::Range(0, 7));

TEST(Treatments, RawAndUnknownStylesReturnTheSource)
{
    const Grid source = patternGrid();
    // -1 and 7 sit just outside the known styles on either side.
    for (const int treatment : {0, -1, 7, 100})
        EXPECT_TRUE(sameGrid(ImageEngine::applyTreatment(source, withTreatment(treatment)), source))
            << "treatment " << treatment;
}
} // namespace
