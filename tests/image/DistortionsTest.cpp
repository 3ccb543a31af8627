#include "image/Distortions.h"

#include "image/DistortionRandom.h"

#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::isBlack;
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

constexpr int W = ImageEngine::gridWidth;
constexpr int H = ImageEngine::gridHeight;

// Red holds the column and green the row a cell came from, so moved cells can be traced back.
Grid positionGrid(int w = W, int h = H)
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            r = static_cast<float>(x) / 255.0f;
            g = static_cast<float>(y) / 255.0f;
            b = static_cast<float>((x * 3 + y * 5) % 256) / 255.0f;
        },
        w, h);
}

int code(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

int sourceColumn(const Grid& g, int x, int y)
{
    return code(g.red[g.index(x, y)]);
}

int sourceRow(const Grid& g, int x, int y)
{
    return code(g.green[g.index(x, y)]);
}

Settings withDistortion(int distortion, int seed = 1)
{
    Settings settings;
    settings.distortion = distortion;
    settings.dist_seed = seed;
    return settings;
}

bool sameCell(const Grid& a, int ax, int ay, const Grid& b, int bx, int by)
{
    const size_t i = a.index(ax, ay);
    const size_t j = b.index(bx, by);
    return a.red[i] == b.red[j] && a.green[i] == b.green[j] && a.blue[i] == b.blue[j];
}

int wrapped(int v, int m)
{
    return ((v % m) + m) % m;
}

// ---------------------------------------------------------------------------------------------------------
// Properties every distortion shares

class EveryDistortion : public ::testing::TestWithParam<int>
{
};

TEST_P(EveryDistortion, KeepsSizeAndSourceAndRepeatsItself)
{
    const Grid source = patternGrid();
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
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {0, 99}, {40, 41}})
    {
        const Grid first = ImageEngine::applyDistortion(source, withDistortion(distortion, a));
        const Grid second = ImageEngine::applyDistortion(source, withDistortion(distortion, b));
        EXPECT_EQ(sameGrid(first, second), !random) << "seeds " << a << " and " << b;
    }
}

TEST_P(EveryDistortion, WorksOnSmallOddGrids)
{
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

INSTANTIATE_TEST_SUITE_P(Kinds, EveryDistortion, ::testing::Range(1, 8));

TEST(Distortions, NoneAndUnknownKindsReturnTheSource)
{
    const Grid source = patternGrid();
    for (const int distortion : {0, -3, 8, 42})
        EXPECT_TRUE(sameGrid(ImageEngine::applyDistortion(source, withDistortion(distortion)), source))
            << "distortion " << distortion;
}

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
                    total += std::hypot(std::min(dx, 20 - dx), std::min(dy, 15 - dy));
                    ++blocks;
                }
        }
        return total / blocks;
    };
    const double local = meanTravel(1.0f);
    const double global = meanTravel(0.0f);
    EXPECT_GT(local, 0.0);
    EXPECT_LT(local * 2.0, global);
}

TEST(Distortions, ShuffleOnACutGridMovesOnlyCellsThatExist)
{
    // 21 x 13: the right and bottom blocks are cut short.
    for (int seed = 0; seed < 20; ++seed)
    {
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

// ---------------------------------------------------------------------------------------------------------
// Shift

// The slide of each row, read back from the column codes; all columns of a row must agree.
std::vector<int> rowSlides(const Grid& out)
{
    std::vector<int> slides;
    for (int y = 0; y < out.height; ++y)
    {
        const int slide = wrapped(0 - sourceColumn(out, 0, y), out.width);
        for (int x = 0; x < out.width; ++x)
        {
            EXPECT_EQ(sourceColumn(out, x, y), wrapped(x - slide, out.width)) << x << ", " << y;
            EXPECT_EQ(sourceRow(out, x, y), y) << "row " << y << " must stay at its height";
        }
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

    const int expected[5] = {-1, -3, -8, 9, 5};
    for (int y = 0; y < 15; ++y)
        EXPECT_EQ(slides[static_cast<size_t>(y)], expected[y / 3]) << "row " << y;
}

struct ShiftRangeCase
{
    float range;
    int maxSlide;
};

class ShiftRange : public ::testing::TestWithParam<ShiftRangeCase>
{
};

TEST_P(ShiftRange, LockedSlidesThreeRowBandsWithinTheRange)
{
    const auto c = GetParam();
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
        const Grid rowsOnly = ImageEngine::applyDistortion(positionGrid(), settings);
        settings.shift_lock = false;
        const Grid both = ImageEngine::applyDistortion(positionGrid(), settings);

        // Each column of the unlocked result is the locked column rolled vertically, by one amount per band.
        int bandRoll = 0;
        for (int x = 0; x < W; ++x)
        {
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

// ---------------------------------------------------------------------------------------------------------
// Mirror

struct MirrorCase
{
    bool h;
    bool v;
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
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{W, H}, {7, 5}})
    {
        const Grid source = positionGrid(w, h);
        const Grid out = ImageEngine::applyDistortion(source, settings);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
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

// ---------------------------------------------------------------------------------------------------------
// Dissolve

Grid dissolve(const Grid& source, float fade, int seed)
{
    Settings settings = withDistortion(4, seed);
    settings.dissolve_fade = fade;
    return ImageEngine::applyDistortion(source, settings);
}

Grid whiteGrid(int w = W, int h = H)
{
    return gridFrom([](int, int, float& r, float& g, float& b) { r = g = b = 1.0f; }, w, h);
}

TEST(Distortions, DissolveWithFullFadeRampsFromWholeToGone)
{
    for (const int seed : {0, 1, 50, 99})
    {
        const Grid out = dissolve(whiteGrid(), 1.0f, seed);
        int leftQuarter = 0;
        int rightQuarter = 0;
        for (int y = 0; y < H; ++y)
        {
            EXPECT_FALSE(isBlack(out, 0, y)) << "seed " << seed << " row " << y;
            EXPECT_TRUE(isBlack(out, W - 1, y)) << "seed " << seed << " row " << y;
            for (int x = 0; x < W / 4; ++x)
            {
                leftQuarter += isBlack(out, x, y) ? 1 : 0;
                rightQuarter += isBlack(out, W - 1 - x, y) ? 1 : 0;
            }
        }
        EXPECT_LT(leftQuarter * 3, rightQuarter) << "seed " << seed;
    }
}

TEST(Distortions, DissolveRampFollowsTheColumn)
{
    // With full fade the chance of a hole grows linearly from 0 at the left edge to 1 at the right.
    const Grid out = dissolve(whiteGrid(), 1.0f, 11);
    for (int x0 = 0; x0 < W; x0 += 20)
    {
        int black = 0;
        for (int y = 0; y < H; ++y)
            for (int x = x0; x < x0 + 20; ++x)
                black += isBlack(out, x, y) ? 1 : 0;
        const double expectedShare = (x0 + 9.5) / (W - 1);
        EXPECT_NEAR(static_cast<double>(black) / (20 * H), expectedShare, 0.05) << "columns from " << x0;
    }
}

struct HoleCase
{
    int x;
    int y;
    int seed;
    float fade;
    bool hole;
};

class DissolveHoles : public ::testing::TestWithParam<HoleCase>
{
};

// Noise values worked out by hand from the position hash, e.g. cell (1, 0) with seed 0 gives 0.080.
TEST_P(DissolveHoles, HashDecidesEachCell)
{
    const auto c = GetParam();
    const Grid out = dissolve(whiteGrid(), c.fade, c.seed);
    EXPECT_EQ(isBlack(out, c.x, c.y), c.hole);
}

INSTANTIATE_TEST_SUITE_P(Table, DissolveHoles,
                         ::testing::Values(HoleCase{1, 0, 0, 0.0f, true},       // noise 0.080
                                           HoleCase{0, 1, 0, 0.0f, false},      // 0.678
                                           HoleCase{5, 7, 1, 0.0f, true},       // 0.138
                                           HoleCase{5, 7, 1, 1.0f, false},      // ... above the ramp's 0.031
                                           HoleCase{159, 119, 1, 0.0f, true},   // 0.285
                                           HoleCase{80, 60, 42, 0.0f, false},   // 0.884
                                           HoleCase{13, 100, 99, 0.0f, true},   // 0.336
                                           HoleCase{13, 100, 99, 1.0f, false},  // ... above 0.082
                                           HoleCase{2, 3, 7, 0.0f, false},      // 0.792
                                           HoleCase{100, 20, 7, 1.0f, false})); // 0.781 above 0.629

TEST(Distortions, DissolveWithoutFadeKnocksOutAboutHalfEvenly)
{
    for (const int seed : {0, 1, 50, 99})
    {
        const Grid out = dissolve(whiteGrid(), 0.0f, seed);
        int black = 0;
        int blackLeftHalf = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (isBlack(out, x, y))
                {
                    ++black;
                    blackLeftHalf += x < W / 2 ? 1 : 0;
                }
        const double share = static_cast<double>(black) / (W * H);
        EXPECT_NEAR(share, 0.5, 0.03) << "seed " << seed;
        EXPECT_NEAR(static_cast<double>(blackLeftHalf) / black, 0.5, 0.03) << "seed " << seed;
    }
}

TEST(Distortions, DissolvePunchesTheSameHolesInAnyPicture)
{
    const Grid picture = gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            r = 0.2f + static_cast<float>(x) / 400.0f;
            g = 0.3f + static_cast<float>(y) / 300.0f;
            b = 0.5f;
        });
    for (const float fade : {0.0f, 0.4f, 1.0f})
    {
        const Grid holes = dissolve(whiteGrid(), fade, 7);
        const Grid out = dissolve(picture, fade, 7);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                ASSERT_EQ(isBlack(out, x, y), isBlack(holes, x, y)) << x << ", " << y;
                if (!isBlack(out, x, y))
                {
                    ASSERT_TRUE(sameCell(out, x, y, picture, x, y));
                }
            }
    }
}

TEST(Distortions, DissolveOnASingleColumnStaysDefined)
{
    // One column has no width to ramp across: it behaves as the left edge.
    const Grid column = whiteGrid(1, 400);
    EXPECT_TRUE(sameGrid(dissolve(column, 1.0f, 3), column));
    const Grid out = dissolve(column, 0.0f, 3);
    int black = 0;
    for (int y = 0; y < 400; ++y)
        black += isBlack(out, 0, y) ? 1 : 0;
    EXPECT_GT(black, 120);
    EXPECT_LT(black, 280);
}

// ---------------------------------------------------------------------------------------------------------
// Swap

TEST(Distortions, SwapReferencePairs)
{
    const Grid source = positionGrid();
    const Grid out = ImageEngine::applyDistortion(source, withDistortion(5, 1));

    std::map<int, int> partner{{10, 10}};
    for (const auto& [a, b] :
         std::vector<std::pair<int, int>>{{3, 6}, {11, 9}, {12, 5}, {2, 4}, {0, 8}, {14, 13}, {1, 7}})
    {
        partner[a] = b;
        partner[b] = a;
    }
    for (int y = 0; y < H; ++y)
    {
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
            ASSERT_EQ(bandFrom[static_cast<size_t>(bandFrom[static_cast<size_t>(band)])], band)
                << "swaps are mutual";
            inPlace += bandFrom[static_cast<size_t>(band)] == band ? 1 : 0;
        }
        EXPECT_EQ(inPlace, 1) << "seed " << seed;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Glitch

// All three planes hold the column, so the sideways pull of each plane can be read back.
Grid columnGrid()
{
    return gridFrom([](int x, int, float& r, float& g, float& b)
                    { r = g = b = static_cast<float>(x) / 255.0f; });
}

int signedWrap(int v)
{
    const int w = wrapped(v, W);
    return w > W / 2 ? w - W : w;
}

struct Tear
{
    int offset;
    int split;
    bool operator==(const Tear& other) const { return offset == other.offset && split == other.split; }
};

// Reads one row's tear; every cell of the row must agree.
Tear tearOfRow(const Grid& out, int y)
{
    const size_t first = out.index(0, y);
    const int offset = signedWrap(code(out.green[first]));
    const int split = signedWrap(code(out.red[first]) - code(out.green[first]));
    for (int x = 0; x < W; ++x)
    {
        const size_t i = out.index(x, y);
        EXPECT_EQ(code(out.green[i]), wrapped(x + offset, W));
        EXPECT_EQ(code(out.red[i]), wrapped(x + offset + split, W));
        EXPECT_EQ(code(out.blue[i]), wrapped(x + offset - split, W));
    }
    return {offset, split};
}

TEST(Distortions, GlitchWithoutCorruptionChangesNothing)
{
    const Grid source = patternGrid();
    for (const float bands : {2.0f, 10.0f, 32.0f})
        for (int seed = 0; seed < 5; ++seed)
        {
            Settings settings = withDistortion(6, seed);
            settings.glitch_bands = bands;
            settings.glitch_corrupt = 0.0f;
            EXPECT_TRUE(sameGrid(ImageEngine::applyDistortion(source, settings), source));
        }
}

struct GlitchCase
{
    float bands;
    int bandHeight;
    float corrupt;
};

class GlitchBands : public ::testing::TestWithParam<GlitchCase>
{
};

TEST_P(GlitchBands, TearsWholeBandsWithOpposedColourFringes)
{
    const auto c = GetParam();
    int tornBands = 0;
    int bandsSeen = 0;
    for (int seed = 0; seed < 8; ++seed)
    {
        Settings settings = withDistortion(6, seed);
        settings.glitch_bands = c.bands;
        settings.glitch_corrupt = c.corrupt;
        const Grid out = ImageEngine::applyDistortion(columnGrid(), settings);

        for (int y0 = 0; y0 < H; y0 += c.bandHeight)
        {
            const Tear tear = tearOfRow(out, y0);
            for (int y = y0; y < std::min(y0 + c.bandHeight, H); ++y)
                ASSERT_TRUE(tearOfRow(out, y) == tear) << "row " << y << " left its band";

            ++bandsSeen;
            if (tear.offset == 0 && tear.split == 0)
                continue; // untouched band
            ++tornBands;
            ASSERT_LE(std::abs(tear.offset), static_cast<int>(c.corrupt * W / 2.0f));
            ASSERT_EQ(tear.split, std::max(1, std::abs(tear.offset) / 3)) << "band at row " << y0;
        }
    }
    if (c.corrupt >= 1.0f)
    {
        EXPECT_EQ(tornBands, bandsSeen) << "full corruption tears every band";
    }
    else
    {
        EXPECT_GT(tornBands, 0);
        EXPECT_LT(tornBands, bandsSeen);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GlitchBands,
                         ::testing::Values(GlitchCase{10.0f, 12, 1.0f}, GlitchCase{7.0f, 18, 1.0f},
                                           GlitchCase{2.0f, 60, 1.0f}, GlitchCase{32.0f, 4, 1.0f},
                                           GlitchCase{1.0f, 60, 1.0f}, // fewer than 2 counts as 2
                                           GlitchCase{10.0f, 12, 0.4f}, GlitchCase{32.0f, 4, 0.3f}));

TEST(Distortions, GlitchSpendsOneDrawPerUntouchedBandAndTwoPerTornBand)
{
    // Replays the generator alongside: the first fraction of a band decides, a torn band takes a second
    // fraction for its offset, whose sign and size the tear must follow.
    for (int seed = 0; seed < 10; ++seed)
    {
        Settings settings = withDistortion(6, seed);
        settings.glitch_bands = 10.0f;
        settings.glitch_corrupt = 0.5f;
        const Grid out = ImageEngine::applyDistortion(columnGrid(), settings);

        ImageEngine::DistortionRandom stream(ImageEngine::DistortionRandom::seedFor(6, seed));
        for (int y0 = 0; y0 < H; y0 += 12)
        {
            const Tear tear = tearOfRow(out, y0);
            if (stream.randomUnit() >= 0.5f)
            {
                EXPECT_TRUE(tear.offset == 0 && tear.split == 0) << "seed " << seed << " band at " << y0;
                continue;
            }
            const float pull = (2.0f * stream.randomUnit() - 1.0f) * 0.5f * W * 0.5f;
            EXPECT_GE(tear.split, 1) << "seed " << seed << " band at " << y0;
            EXPECT_NEAR(static_cast<float>(tear.offset), pull, 0.5f) << "seed " << seed << " band at " << y0;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reduce

TEST(Distortions, ReduceAveragesTenByTenBlocks)
{
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{W, H}, {25, 13}})
    {
        const Grid source = gridFrom(
            [](int x, int y, float& r, float& g, float& b)
            {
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
                double sum[3] = {0.0, 0.0, 0.0};
                int cells = 0;
                for (int y = by; y < std::min(by + 10, h); ++y)
                    for (int x = bx; x < std::min(bx + 10, w); ++x)
                    {
                        const size_t i = source.index(x, y);
                        sum[0] += source.red[i];
                        sum[1] += source.green[i];
                        sum[2] += source.blue[i];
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
