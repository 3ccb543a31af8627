/*
 * Checks distortion 2, which slides rows sideways in bands of three and, when unlocked, also rolls
 * columns in bands of four, both with wrap-around. The tests distort positionGrid, whose cells can
 * be decoded back to the column and row they came from, so each movement is measured from the
 * output. rowSlides turns a locked result into one signed slide per row for the reference and
 * range tests, while the unlocked test compares against the locked result for the same seed.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace DistortionFixtures;

namespace
{
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Shift

// The slide of each row, read back from the column codes; all columns of a row must agree.
std::vector<int> rowSlides(const Grid& out)
{
    std::vector<int> slides;
    for (int y = 0; y < out.height; ++y)
    {
        // Column 0 shows source column -slide, wrapped, so negating it gives the slide: at width
        // 160, seeing column 157 there means a slide of 3.
        const int slide = wrapped(0 - sourceColumn(out, 0, y), out.width);
        for (int x = 0; x < out.width; ++x)
        {
            EXPECT_EQ(sourceColumn(out, x, y), wrapped(x - slide, out.width)) << x << ", " << y;
            EXPECT_EQ(sourceRow(out, x, y), y) << "row " << y << " must stay at its height";
        }
        // A slide past half the width is read as a shorter move to the left, so at width 160 a
        // slide of 159 becomes -1.
        slides.push_back(slide > out.width / 2 ? slide - out.width : slide);
    }
    return slides;
}

TEST(Distortions, ShiftReferenceSlides)
{
    Settings settings = withDistortion(2, 1);
    settings.shift_range = 3.0f;
    settings.shift_lock = true;
    const std::vector<int> slides = rowSlides(ImageEngine::applyDistortion(positionGrid(), settings));

    // One slide for each band of three rows at seed 1; the first 15 rows cover five bands.
    const int expected[5] = {-1, -3, -8, 9, 5};
    for (int y = 0; y < 15; ++y)
        EXPECT_EQ(slides[static_cast<size_t>(y)], expected[y / 3]) << "row " << y;
}

struct ShiftRangeCase
{
    float range;
    // Five columns for each whole step of range; 2.4 acts like 2 and gives 10.
    int maxSlide;
};

class ShiftRange : public ::testing::TestWithParam<ShiftRangeCase>
{
};

TEST_P(ShiftRange, LockedSlidesThreeRowBandsWithinTheRange)
{
    const auto c = GetParam();
    // Gathered over all ten seeds, because a single seed need not draw the largest slide.
    int largest = 0;
    for (int seed = 0; seed < 10; ++seed)
    {
        Settings settings = withDistortion(2, seed);
        settings.shift_range = c.range;
        settings.shift_lock = true;
        const std::vector<int> slides = rowSlides(ImageEngine::applyDistortion(positionGrid(), settings));
        for (int y = 0; y < H; ++y)
        {
            const int slide = slides[static_cast<size_t>(y)];
            ASSERT_LE(std::abs(slide), c.maxSlide);
            // y - y % 3 is the first row of the band, so row 7 is compared with row 6.
            ASSERT_EQ(slide, slides[static_cast<size_t>(y - y % 3)]) << "row " << y << " left its band";
            largest = std::max(largest, std::abs(slide));
        }
    }
    EXPECT_EQ(largest, c.maxSlide) << "the full range is reached";
}

INSTANTIATE_TEST_SUITE_P(Table, ShiftRange,
                         ::testing::Values(ShiftRangeCase{1.0f, 5}, ShiftRangeCase{3.0f, 15},
                                           ShiftRangeCase{10.0f, 50}, ShiftRangeCase{2.4f, 10}));

TEST(Distortions, ShiftWithNoRangeLeavesThePicture)
{
    // A negative range (only reachable past the parameter's limits) counts as no range at all.
    const Grid source = positionGrid();
    for (const float range : {0.0f, 0.4f, -2.0f})
    {
        Settings settings = withDistortion(2, 4);
        settings.shift_range = range;
        EXPECT_TRUE(sameGrid(ImageEngine::applyDistortion(source, settings), source)) << "range " << range;
    }
}

TEST(Distortions, ShiftUnlockedAlsoRollsFourColumnBands)
{
    for (const int seed : {1, 5, 60})
    {
        Settings settings = withDistortion(2, seed);
        settings.shift_range = 3.0f;
        settings.shift_lock = true;
        // The same seed must give the same row slides with and without the lock, so this grid is
        // the baseline that isolates the column rolls.
        const Grid rowsOnly = ImageEngine::applyDistortion(positionGrid(), settings);
        settings.shift_lock = false;
        const Grid both = ImageEngine::applyDistortion(positionGrid(), settings);

        // Each column of the unlocked result is the locked column rolled vertically, by one amount per band.
        int bandRoll = 0;
        for (int x = 0; x < W; ++x)
        {
            // Row slides leave a cell at its height, so the source row seen at the top of a column
            // gives that column's roll directly.
            const int roll = wrapped(0 - sourceRow(both, x, 0), H);
            const int signedRoll = roll > H / 2 ? roll - H : roll;
            ASSERT_LE(std::abs(signedRoll), 15);
            if (x % 4 == 0)
                bandRoll = roll;
            ASSERT_EQ(roll, bandRoll) << "column " << x;
            for (int y = 0; y < H; ++y)
                ASSERT_TRUE(sameCell(both, x, y, rowsOnly, x, wrapped(y - roll, H))) << x << ", " << y;
        }
    }
}
} // namespace
