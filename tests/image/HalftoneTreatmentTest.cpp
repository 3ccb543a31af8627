/*
 * Checks treatment 3, which turns a picture into coloured dots on black, laid out on a lattice
 * that can be rotated. Flat pictures show that dots keep their colour, grow with brightness and
 * repeat at the rounded cell size. A picture that stores each cell's own position in red and green
 * shows where a dot took its sample. Most checks first sort output cells into lit and black, and
 * then count or compare the lit ones.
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
using GridFixtures::isBlack;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Half

TEST(Treatments, HalftoneOfWhiteIsWhiteAndOfBlackIsBlack)
{
    // Full white must leave no gaps between dots and black must leave no specks, whatever the dot
    // size or angle.
    for (const float dot : {2.0f, 5.0f, 8.0f, 16.0f})
        for (const float angle : {0.0f, 15.0f, 45.0f, 77.0f, 90.0f})
        {
            Settings settings = withTreatment(3);
            settings.half_dot = dot;
            settings.half_angle = angle;
            EXPECT_TRUE(matchesEverywhere(ImageEngine::applyTreatment(uniformGrid(1, 1, 1), settings),
                                          [](int, int, float& r, float& g, float& b) { r = g = b = 1.0f; }))
                << "dot " << dot << " angle " << angle;
            EXPECT_TRUE(matchesEverywhere(ImageEngine::applyTreatment(uniformGrid(0, 0, 0), settings),
                                          [](int, int, float& r, float& g, float& b) { r = g = b = 0.0f; }))
                << "dot " << dot << " angle " << angle;
        }
}

TEST(Treatments, HalftoneDotsKeepTheSampledColour)
{
    const float colour[3] = {0.9f, 0.3f, 0.1f};
    for (const float angle : {0.0f, 30.0f, 45.0f, 90.0f})
    {
        Settings settings = withTreatment(3);
        settings.half_dot = 8.0f;
        settings.half_angle = angle;
        const Grid out = ImageEngine::applyTreatment(uniformGrid(colour[0], colour[1], colour[2]), settings);
        int inked = 0;
        int empty = 0;
        // Comparison is exact: a cell holds either the sampled colour or zero, so a softened dot
        // edge would fail here.
        for (size_t i = 0; i < out.red.size(); ++i)
        {
            if (out.red[i] == 0.0f && out.green[i] == 0.0f && out.blue[i] == 0.0f)
                ++empty;
            else if (out.red[i] == colour[0] && out.green[i] == colour[1] && out.blue[i] == colour[2])
                ++inked;
            else
                FAIL() << "cell " << i << " is neither the dot colour nor black";
        }
        // Both kinds must occur, otherwise an all-black or completely filled picture would pass
        // the loop above.
        EXPECT_GT(inked, 0) << "angle " << angle;
        EXPECT_GT(empty, 0) << "angle " << angle;
    }
}

TEST(Treatments, HalftoneDotsGrowWithBrightness)
{
    // Counts lit cells for one flat grey. Red alone is enough because the input has equal
    // channels.
    auto inkedCells = [](float grey)
    {
        Settings settings = withTreatment(3);
        settings.half_dot = 8.0f;
        settings.half_angle = 45.0f;
        const Grid out = ImageEngine::applyTreatment(uniformGrid(grey, grey, grey), settings);
        int inked = 0;
        for (const float v : out.red)
            inked += v > 0.0f ? 1 : 0;
        return inked;
    };
    const int dim = inkedCells(0.1f);
    const int mid = inkedCells(0.4f);
    const int bright = inkedCells(0.8f);
    EXPECT_GT(dim, 0);
    EXPECT_LT(dim, mid);
    EXPECT_LT(mid, bright);
    // Even at 0.8 some black must remain, so the growth is seen before the dots cover all 19200
    // cells.
    EXPECT_LT(bright, ImageEngine::gridWidth * ImageEngine::gridHeight);
}

// Red holds the column and green the row, blue keeps every cell bright enough to show a dot.
Grid brightPositionGrid()
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            // The largest column is 159 and the largest row 119, so dividing by 255 stays below 1
            // and multiplying by 255 gives the position back.
            r = static_cast<float>(x) / 255.0f;
            g = static_cast<float>(y) / 255.0f;
            b = 1.0f;
        });
}

TEST(Treatments, HalftoneUnrotatedTakesEachDotFromItsCellCentre)
{
    Settings settings = withTreatment(3);
    settings.half_dot = 8.0f;
    settings.half_angle = 0.0f;
    const Grid source = brightPositionGrid();
    const Grid out = ImageEngine::applyTreatment(source, settings);

    int inked = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            if (isBlack(out, x, y))
                continue;
            ++inked;
            // Integer division finds the 8-cell block and adding 4 its centre: x 13 gives 13 / 8 *
            // 8 + 4 = 12. The grid sides are multiples of 8, so the last centre, 156, 116, is
            // still inside the grid.
            const size_t centre = source.index(x / 8 * 8 + 4, y / 8 * 8 + 4);
            const size_t i = out.index(x, y);
            ASSERT_EQ(out.red[i], source.red[centre]) << x << ", " << y;
            ASSERT_EQ(out.green[i], source.green[centre]) << x << ", " << y;
            ASSERT_EQ(out.blue[i], source.blue[centre]) << x << ", " << y;
        }
    // At least a quarter of the picture has to be lit, or the loop would have compared almost
    // nothing.
    EXPECT_GT(inked, out.width * out.height / 4);
}

TEST(Treatments, HalftoneRotatedDotsSampleFromInsideTheDot)
{
    // A lit cell lies within the dot radius (at most 0.72 cell sizes) of its lattice centre, and the
    // sample is that centre rounded to the grid.
    const Grid source = brightPositionGrid();
    for (const float angle : {10.0f, 30.0f, 45.0f, 60.0f, 89.0f})
        for (const float dot : {4.0f, 8.0f, 13.0f})
        {
            Settings settings = withTreatment(3);
            settings.half_dot = dot;
            settings.half_angle = angle;
            const Grid out = ImageEngine::applyTreatment(source, settings);
            int inked = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                {
                    if (isBlack(out, x, y))
                        continue;
                    ++inked;
                    const size_t i = out.index(x, y);
                    // Undoes the scaling of brightPositionGrid, so red and green become the column
                    // and row the dot was sampled from.
                    const float sampleX = out.red[i] * 255.0f;
                    const float sampleY = out.green[i] * 255.0f;
                    const float reach =
                        std::hypot(sampleX - static_cast<float>(x), sampleY - static_cast<float>(y));
                    // Rounding the centre to the grid moves it by up to half a cell each way,
                    // about 0.71 in all, which the extra 0.75 covers. For dot 8 the limit is 5.76
                    // + 0.75 = 6.51 cells.
                    ASSERT_LE(reach, 0.72f * dot + 0.75f)
                        << "angle " << angle << " dot " << dot << " at " << x << ", " << y;
                }
            EXPECT_GT(inked, out.width * out.height / 10) << "angle " << angle << " dot " << dot;
        }
}

// Tells whether the lit pattern repeats every so many cells, both across and down. Pairs that
// would reach past the edge are skipped, so a period as large as the grid would pass trivially.
// Only lit or unlit is compared, not the colour.
bool hasPeriod(const Grid& g, int period)
{
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
        {
            if (x + period < g.width && isLit(g, x, y) != isLit(g, x + period, y))
                return false;
            if (y + period < g.height && isLit(g, x, y) != isLit(g, x, y + period))
                return false;
        }
    return true;
}

struct HalfCellCase
{
    float dot;
    // The expected lattice period in whole cells after half_dot is rounded.
    int cellSize;
};

class HalftoneCellSize : public ::testing::TestWithParam<HalfCellCase>
{
};

// Unrotated, the dots of a flat grey repeat with the lattice cell size; half-way sizes round away from zero.
TEST_P(HalftoneCellSize, DotSizeRoundsToTheLatticePeriod)
{
    const auto c = GetParam();
    Settings settings = withTreatment(3);
    settings.half_dot = c.dot;
    settings.half_angle = 0.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(0.25f, 0.25f, 0.25f), settings);

    EXPECT_TRUE(hasPeriod(out, c.cellSize));
    // The neighbouring sizes must not fit as well, since a flat result would repeat at any period.
    // Size 1 is left out, which happens only when the expected size is 2.
    for (const int other : {c.cellSize - 1, c.cellSize + 1})
    {
        if (other >= 2)
        {
            EXPECT_FALSE(hasPeriod(out, other)) << "also repeats every " << other;
        }
    }
}

// 2.5 and 6.5 tell the rounding rule apart, as rounding halves to even would give 2 and 6. The row
// with 1.0 shows the smallest cell size is 2.
INSTANTIATE_TEST_SUITE_P(Table, HalftoneCellSize,
                         ::testing::Values(HalfCellCase{2.4f, 2}, HalfCellCase{2.5f, 3},
                                           HalfCellCase{1.0f, 2}, HalfCellCase{3.49f, 3},
                                           HalfCellCase{6.5f, 7}, HalfCellCase{8.0f, 8},
                                           HalfCellCase{16.0f, 16}));
} // namespace
