#include "image/Treatments.h"

#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::isBlack;
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

Grid uniformGrid(float r, float g, float b, int w = ImageEngine::gridWidth, int h = ImageEngine::gridHeight)
{
    Grid grid = Grid::blank(w, h);
    grid.red.assign(grid.red.size(), r);
    grid.green.assign(grid.green.size(), g);
    grid.blue.assign(grid.blue.size(), b);
    return grid;
}

Settings withTreatment(int treatment)
{
    Settings settings;
    settings.treatment = treatment;
    return settings;
}

bool isLit(const Grid& g, int x, int y)
{
    const size_t i = g.index(x, y);
    return g.red[i] > 0.0f || g.green[i] > 0.0f || g.blue[i] > 0.0f;
}

// Compares every cell with an expected colour, reporting the first mismatch.
::testing::AssertionResult
matchesEverywhere(const Grid& g, const std::function<void(int, int, float&, float&, float&)>& expected,
                  float tolerance = 1.0e-6f)
{
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
        {
            float r = 0.0f, gg = 0.0f, b = 0.0f;
            expected(x, y, r, gg, b);
            const size_t i = g.index(x, y);
            if (std::fabs(g.red[i] - r) > tolerance || std::fabs(g.green[i] - gg) > tolerance ||
                std::fabs(g.blue[i] - b) > tolerance)
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") is (" << g.red[i] << ", " << g.green[i] << ", "
                       << g.blue[i] << "), expected (" << r << ", " << gg << ", " << b << ")";
        }
    return ::testing::AssertionSuccess();
}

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
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}, {1, 1}, {3, 2}, {17, 9}, {9, 23}})
    {
        const Grid source = gridFrom(
            [](int x, int y, float& r, float& g, float& b)
            {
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

INSTANTIATE_TEST_SUITE_P(Styles, EveryTreatment, ::testing::Range(0, 7));

TEST(Treatments, RawAndUnknownStylesReturnTheSource)
{
    const Grid source = patternGrid();
    for (const int treatment : {0, -1, 7, 100})
        EXPECT_TRUE(sameGrid(ImageEngine::applyTreatment(source, withTreatment(treatment)), source))
            << "treatment " << treatment;
}

// ---------------------------------------------------------------------------------------------------------
// Gray

struct GrayCase
{
    float bright;
    float contrast;
    float r, g, b;
    float expected;
};

class GrayTreatment : public ::testing::TestWithParam<GrayCase>
{
};

TEST_P(GrayTreatment, AppliesBrightnessAndContrastToLuminance)
{
    const GrayCase c = GetParam();
    Settings settings = withTreatment(1);
    settings.gray_bright = c.bright;
    settings.gray_contrast = c.contrast;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.r, c.g, c.b), settings);
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.expected; }, 2.0e-6f));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrayTreatment,
    ::testing::Values(GrayCase{0, -100, 0.9f, 0.2f, 0.4f, 0.5f},    // no contrast: flat mid grey
                      GrayCase{100, -100, 0.1f, 0.1f, 0.1f, 1.0f},  // ... lifted to white
                      GrayCase{-100, -100, 0.9f, 0.9f, 0.9f, 0.0f}, // ... pushed to black
                      GrayCase{0, 0, 1.0f, 0.0f, 0.0f, 0.299f},     // plain luminance weights
                      GrayCase{0, 0, 0.0f, 1.0f, 0.0f, 0.587f}, GrayCase{0, 0, 0.0f, 0.0f, 1.0f, 0.114f},
                      GrayCase{0, 0, 1.0f, 1.0f, 1.0f, 1.0f},
                      GrayCase{0, 100, 0.6f, 0.6f, 0.6f, 1.0f},     // contrast x5 clips above
                      GrayCase{0, 100, 0.45f, 0.45f, 0.45f, 0.25f}, // ... and spreads around 0.5
                      GrayCase{0, -50, 0.9f, 0.9f, 0.9f, 0.7f},     // contrast x0.5
                      GrayCase{-50, 50, 0.6f, 0.6f, 0.6f, 0.55f},   // contrast x3, offset -0.25
                      GrayCase{50, 0, 0.3f, 0.3f, 0.3f, 0.55f},     // offset +0.25
                      GrayCase{100, 100, 0.2f, 0.2f, 0.2f, 0.0f})); // clips below

TEST(Treatments, GrayAtNeutralSettingsIsTheLuminanceOfEveryCell)
{
    const Grid source = patternGrid();
    const Grid out = ImageEngine::applyTreatment(source, withTreatment(1));
    EXPECT_TRUE(matchesEverywhere(
        out,
        [&](int x, int y, float& r, float& g, float& b)
        {
            const size_t i = source.index(x, y);
            r = g = b =
                static_cast<float>(0.299 * source.red[i] + 0.587 * source.green[i] + 0.114 * source.blue[i]);
        },
        2.0e-6f));
}

// ---------------------------------------------------------------------------------------------------------
// Dither

// The 8 x 8 threshold order, as the look was designed.
constexpr int bayerOrder[8][8] = {{0, 16, 4, 20, 1, 17, 5, 21},     {48, 32, 52, 36, 49, 33, 53, 37},
                                  {12, 28, 8, 24, 13, 29, 9, 25},   {60, 44, 56, 40, 61, 45, 57, 41},
                                  {3, 19, 7, 23, 2, 18, 6, 22},     {51, 35, 55, 39, 50, 34, 54, 38},
                                  {15, 31, 11, 27, 14, 30, 10, 26}, {63, 47, 59, 43, 62, 46, 58, 42}};

class DitherLevels : public ::testing::TestWithParam<int>
{
};

// A grey of m / 64 at the default threshold lights exactly the m matrix positions below m.
TEST_P(DitherLevels, LightsTheMatrixPositionsBelowTheGreyLevel)
{
    const int m = GetParam();
    const float grey = static_cast<float>(m) / 64.0f;
    Settings settings = withTreatment(2);
    settings.dither_threshold = 128.0f;
    settings.dither_spread = 1.0f;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(grey, grey, grey), settings);
    EXPECT_TRUE(matchesEverywhere(out, [&](int x, int y, float& r, float& g, float& b)
                                  { r = g = b = bayerOrder[y % 8][x % 8] < m ? 1.0f : 0.0f; }));
}

INSTANTIATE_TEST_SUITE_P(Greys, DitherLevels, ::testing::Values(0, 1, 7, 16, 31, 32, 33, 48, 63, 64));

struct PlainThresholdCase
{
    float threshold;
    float grey;
    float expected;
};

class DitherPlainThreshold : public ::testing::TestWithParam<PlainThresholdCase>
{
};

TEST_P(DitherPlainThreshold, WithoutSpreadIsOneThresholdForAllCells)
{
    const auto c = GetParam();
    Settings settings = withTreatment(2);
    settings.dither_spread = 0.0f;
    settings.dither_threshold = c.threshold;

    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.grey, c.grey, c.grey), settings);
    EXPECT_TRUE(
        matchesEverywhere(out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.expected; }));
}

INSTANTIATE_TEST_SUITE_P(Table, DitherPlainThreshold,
                         ::testing::Values(PlainThresholdCase{0.0f, 0.0f, 0.0f}, // black stays black
                                           PlainThresholdCase{0.0f, 1.0f / 255.0f, 1.0f},
                                           PlainThresholdCase{255.0f, 1.0f, 0.0f}, // nothing exceeds 1
                                           PlainThresholdCase{128.0f, 0.5f, 0.0f},
                                           PlainThresholdCase{128.0f, 0.51f, 1.0f},
                                           PlainThresholdCase{127.0f, 0.5f, 1.0f}));

TEST(Treatments, DitherGivesPureBlackAndWhiteOnAPicture)
{
    const Grid out = ImageEngine::applyTreatment(patternGrid(), withTreatment(2));
    int lit = 0;
    for (size_t i = 0; i < out.red.size(); ++i)
    {
        ASSERT_TRUE(out.red[i] == 0.0f || out.red[i] == 1.0f) << out.red[i];
        ASSERT_EQ(out.green[i], out.red[i]);
        ASSERT_EQ(out.blue[i], out.red[i]);
        lit += out.red[i] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, static_cast<int>(out.red.size()));
}

// ---------------------------------------------------------------------------------------------------------
// Half

TEST(Treatments, HalftoneOfWhiteIsWhiteAndOfBlackIsBlack)
{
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
        for (size_t i = 0; i < out.red.size(); ++i)
        {
            if (out.red[i] == 0.0f && out.green[i] == 0.0f && out.blue[i] == 0.0f)
                ++empty;
            else if (out.red[i] == colour[0] && out.green[i] == colour[1] && out.blue[i] == colour[2])
                ++inked;
            else
                FAIL() << "cell " << i << " is neither the dot colour nor black";
        }
        EXPECT_GT(inked, 0) << "angle " << angle;
        EXPECT_GT(empty, 0) << "angle " << angle;
    }
}

TEST(Treatments, HalftoneDotsGrowWithBrightness)
{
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
    EXPECT_LT(bright, ImageEngine::gridWidth * ImageEngine::gridHeight);
}

// Red holds the column and green the row, blue keeps every cell bright enough to show a dot.
Grid brightPositionGrid()
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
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
            const size_t centre = source.index(x / 8 * 8 + 4, y / 8 * 8 + 4);
            const size_t i = out.index(x, y);
            ASSERT_EQ(out.red[i], source.red[centre]) << x << ", " << y;
            ASSERT_EQ(out.green[i], source.green[centre]) << x << ", " << y;
            ASSERT_EQ(out.blue[i], source.blue[centre]) << x << ", " << y;
        }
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
                    const float sampleX = out.red[i] * 255.0f;
                    const float sampleY = out.green[i] * 255.0f;
                    const float reach =
                        std::hypot(sampleX - static_cast<float>(x), sampleY - static_cast<float>(y));
                    ASSERT_LE(reach, 0.72f * dot + 0.75f)
                        << "angle " << angle << " dot " << dot << " at " << x << ", " << y;
                }
            EXPECT_GT(inked, out.width * out.height / 10) << "angle " << angle << " dot " << dot;
        }
}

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
    for (const int other : {c.cellSize - 1, c.cellSize + 1})
    {
        if (other >= 2)
        {
            EXPECT_FALSE(hasPeriod(out, other)) << "also repeats every " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HalftoneCellSize,
                         ::testing::Values(HalfCellCase{2.4f, 2}, HalfCellCase{2.5f, 3},
                                           HalfCellCase{1.0f, 2}, HalfCellCase{3.49f, 3},
                                           HalfCellCase{6.5f, 7}, HalfCellCase{8.0f, 8},
                                           HalfCellCase{16.0f, 16}));

// ---------------------------------------------------------------------------------------------------------
// Ascii

// The five glyphs in a 12-cell character, drawn as they should look ('#' lit).
const std::vector<std::string> glyphArt[5] = {
    {"............", "............", "............", "............", "............", "............",
     "............", "............", "............", "............", "............", "............"},
    {"............", "............", "............", "............", ".....##.....", "....####....",
     "....####....", ".....##.....", "............", "............", "............", "............"},
    {"............", "............", "............", "............", "............", "..########..",
     "..########..", "............", "............", "............", "............", "............"},
    {"............", "............", ".....##.....", ".....##.....", ".....##.....", "..########..",
     "..########..", ".....##.....", ".....##.....", ".....##.....", "............", "............"},
    {"............", ".##########.", ".##########.", ".##########.", ".##########.", ".##########.",
     ".##########.", ".##########.", ".##########.", ".##########.", ".##########.", "............"}};

struct GlyphCase
{
    float grey;
    int level;
};

class AsciiGlyphs : public ::testing::TestWithParam<GlyphCase>
{
};

TEST_P(AsciiGlyphs, BrightnessPicksTheGlyph)
{
    const auto c = GetParam();
    Settings settings = withTreatment(4);
    settings.ascii_size = 12.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.grey, c.grey, c.grey), settings);

    // 160 = 13 x 12 + 4: check the whole characters; a grey glyph is drawn at full brightness.
    const auto& art = glyphArt[c.level];
    EXPECT_TRUE(matchesEverywhere(
        out,
        [&](int x, int y, float& r, float& g, float& b)
        {
            const bool whole = x < 156;
            const bool inked = whole && art[static_cast<size_t>(y % 12)][static_cast<size_t>(x % 12)] == '#';
            r = g = b = inked ? 1.0f : 0.0f;
            if (!whole)
                r = g = b = out.red[out.index(x, y)]; // cut column: not judged here
        }));
}

INSTANTIATE_TEST_SUITE_P(Levels, AsciiGlyphs,
                         ::testing::Values(GlyphCase{0.1f, 0}, GlyphCase{0.3f, 1}, GlyphCase{0.5f, 2},
                                           GlyphCase{0.7f, 3}, GlyphCase{0.9f, 4}, GlyphCase{1.0f, 4}));

TEST(Treatments, AsciiCutsEdgeCharactersInsteadOfShrinkingThem)
{
    // 160 = 22 x 7 + 6 and 120 = 17 x 7 + 1: the last column of characters is 6 wide, the last row 1 high.
    Settings settings = withTreatment(4);
    settings.ascii_size = 7.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(1, 1, 1), settings);

    auto insideSquare = [](int local) { return local >= 1 && local <= 5; };
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int x, int y, float& r, float& g, float& b)
        { r = g = b = (insideSquare(x % 7) && insideSquare(y % 7) && y < 119) ? 1.f : 0.f; }));
    EXPECT_TRUE(isLit(out, 159, 1)) << "the cut character keeps its full-size square";
    for (int x = 0; x < out.width; ++x)
        EXPECT_TRUE(isBlack(out, x, 119)) << "a one-row character shows only its blank top row";
}

TEST(Treatments, AsciiAveragesCutCharactersOverTheirOwnCells)
{
    // Only the 6-wide last character column is lit, at 0.9: its own average picks the solid block,
    // whereas spreading its cells over a whole 7 x 7 character (0.77) would fall to the plus.
    Settings settings = withTreatment(4);
    settings.ascii_size = 7.0f;
    const Grid source =
        gridFrom([](int x, int, float& r, float& g, float& b) { r = g = b = x >= 154 ? 0.9f : 0.0f; });
    const Grid out = ImageEngine::applyTreatment(source, settings);

    auto insideSquare = [](int local) { return local >= 1 && local <= 5; };
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int x, int y, float& r, float& g, float& b)
        { r = g = b = (x >= 154 && insideSquare(x % 7) && insideSquare(y % 7) && y < 119) ? 1.0f : 0.0f; }));
}

struct AsciiColourCase
{
    float r, g, b;
    bool invert;
    int level;
    float inkR, inkG, inkB;
};

class AsciiColour : public ::testing::TestWithParam<AsciiColourCase>
{
};

TEST_P(AsciiColour, GlyphsShowTheAverageHueAtFullStrength)
{
    const auto c = GetParam();
    Settings settings = withTreatment(4);
    settings.ascii_size = 12.0f;
    settings.ascii_invert = c.invert;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.r, c.g, c.b), settings);

    const auto& art = glyphArt[c.level];
    EXPECT_TRUE(matchesEverywhere(
        out,
        [&](int x, int y, float& r, float& g, float& b)
        {
            const bool inked =
                x < 156 && art[static_cast<size_t>(y % 12)][static_cast<size_t>(x % 12)] == '#';
            r = inked ? c.inkR : 0.0f;
            g = inked ? c.inkG : 0.0f;
            b = inked ? c.inkB : 0.0f;
            if (x >= 156)
            {
                const size_t i = out.index(x, y);
                r = out.red[i], g = out.green[i], b = out.blue[i];
            }
        },
        2.0e-6f));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AsciiColour,
    ::testing::Values(AsciiColourCase{0.6f, 0.3f, 0.0f, false, 1, 1.0f, 0.5f, 0.0f}, // orange dot
                      AsciiColourCase{0.2f, 0.8f, 0.4f, false, 2, 0.25f, 1.0f, 0.5f},
                      AsciiColourCase{1.0f, 1.0f, 1.0f, true, 0, 0.0f, 0.0f, 0.0f}, // white inverted: blank
                      // near black inverted: solid block, the channel floor of 0.05 keeps it dim
                      AsciiColourCase{0.02f, 0.01f, 0.0f, true, 4, 0.4f, 0.2f, 0.0f}));

// ---------------------------------------------------------------------------------------------------------
// Poster

struct PosterCase
{
    float levels;
    float in;
    float out;
};

class PosterLevels : public ::testing::TestWithParam<PosterCase>
{
};

TEST_P(PosterLevels, QuantisesToEvenSteps)
{
    const auto c = GetParam();
    Settings settings = withTreatment(5);
    settings.poster_levels = c.levels;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(c.in, c.in, c.in), settings);
    EXPECT_TRUE(matchesEverywhere(out, [&](int, int, float& r, float& g, float& b) { r = g = b = c.out; }));
}

INSTANTIATE_TEST_SUITE_P(Table, PosterLevels,
                         ::testing::Values(PosterCase{2, 0.0f, 0.0f}, PosterCase{2, 0.49f, 0.0f},
                                           PosterCase{2, 0.5f, 1.0f}, // halves round up
                                           PosterCase{2, 0.51f, 1.0f}, PosterCase{2, 1.0f, 1.0f},
                                           PosterCase{4, 0.1f, 0.0f}, PosterCase{4, 0.2f, 1.0f / 3.0f},
                                           PosterCase{4, 0.5f, 2.0f / 3.0f}, PosterCase{4, 0.9f, 1.0f},
                                           PosterCase{16, 0.5f, 8.0f / 15.0f},
                                           PosterCase{1.0f, 0.5f, 1.0f},        // fewer than 2 counts as 2
                                           PosterCase{4.4f, 0.5f, 2.0f / 3.0f}, // 4 levels
                                           PosterCase{2.5f, 0.3f, 0.0f},        // ties to even: 2 levels
                                           PosterCase{3.5f, 0.5f, 2.0f / 3.0f}  // ties to even: 4 levels
                                           ));

TEST(Treatments, PosterTreatsEachPlaneOnItsOwn)
{
    Settings settings = withTreatment(5);
    settings.poster_levels = 2.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(0.2f, 0.5f, 0.9f), settings);
    EXPECT_TRUE(matchesEverywhere(out,
                                  [](int, int, float& r, float& g, float& b)
                                  {
                                      r = 0.0f;
                                      g = 1.0f;
                                      b = 1.0f;
                                  }));
}

// ---------------------------------------------------------------------------------------------------------
// Edge

TEST(Treatments, EdgeOfAFlatPictureIsBlackOrWhiteInverted)
{
    for (const float grey : {0.0f, 0.3f, 1.0f})
        for (const bool invert : {false, true})
        {
            Settings settings = withTreatment(6);
            settings.edge_invert = invert;
            const float expected = invert ? 1.0f : 0.0f;
            EXPECT_TRUE(
                matchesEverywhere(ImageEngine::applyTreatment(uniformGrid(grey, grey, grey), settings),
                                  [&](int, int, float& r, float& g, float& b) { r = g = b = expected; }))
                << "grey " << grey << " invert " << invert;
        }
}

struct LineCase
{
    bool vertical; // a full-height column, else a full-width row
    int at;
};

class EdgeLine : public ::testing::TestWithParam<LineCase>
{
};

// The blur widens a one-cell line to three, so the gradient answers on both flanks but not on the line
// (there only rounding residue of the fixed summation order remains).
TEST_P(EdgeLine, RespondsBesideALineButNotOnIt)
{
    const auto c = GetParam();
    const Grid source = gridFrom([&](int x, int y, float& r, float& g, float& b)
                                 { r = g = b = (c.vertical ? x : y) == c.at ? 1.0f : 0.0f; });
    const Grid out = ImageEngine::applyTreatment(source, withTreatment(6));

    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const int distance = std::abs((c.vertical ? x : y) - c.at);
            const size_t i = out.index(x, y);
            ASSERT_EQ(out.red[i], out.green[i]);
            ASSERT_EQ(out.red[i], out.blue[i]);
            if (distance == 1 || distance == 2)
                ASSERT_GT(out.red[i], 0.1f) << x << ", " << y;
            else if (distance == 0)
                ASSERT_LT(out.red[i], 1.0e-6f) << x << ", " << y;
            else
                ASSERT_EQ(out.red[i], 0.0f) << x << ", " << y;
        }
    // Mirror-symmetric response on the two sides of the line.
    for (const int d : {1, 2})
    {
        const size_t before = c.vertical ? out.index(c.at - d, 60) : out.index(80, c.at - d);
        const size_t after = c.vertical ? out.index(c.at + d, 60) : out.index(80, c.at + d);
        EXPECT_FLOAT_EQ(out.red[before], out.red[after]);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, EdgeLine,
                         ::testing::Values(LineCase{true, 5}, LineCase{true, 80}, LineCase{true, 154},
                                           LineCase{false, 4}, LineCase{false, 60}, LineCase{false, 115}));

TEST(Treatments, EdgeStrengthScalesTheResponse)
{
    // A dim line keeps the response far from clipping.
    const Grid source =
        gridFrom([](int x, int, float& r, float& g, float& b) { r = g = b = x == 80 ? 0.05f : 0.0f; });
    auto responseAt = [&](float strength, bool invert, int x)
    {
        Settings settings = withTreatment(6);
        settings.edge_strength = strength;
        settings.edge_invert = invert;
        const Grid out = ImageEngine::applyTreatment(source, settings);
        return out.red[out.index(x, 50)];
    };
    for (const int x : {78, 79})
    {
        const float half = responseAt(25.0f, false, x);
        const float normal = responseAt(50.0f, false, x);
        const float full = responseAt(100.0f, false, x);
        // Blurred to a 3-wide ridge of 0.05 / 3, the Sobel kernel sees 4 x that on each flank; gain 2.
        EXPECT_NEAR(normal, 2.0f * 4.0f * 0.05f / 3.0f, 1.0e-6f);
        EXPECT_NEAR(full, 2.0f * normal, 1.0e-6f);
        EXPECT_NEAR(normal, 2.0f * half, 1.0e-6f);
        EXPECT_LT(full, 1.0f);
        EXPECT_EQ(responseAt(0.0f, false, x), 0.0f);
        EXPECT_EQ(responseAt(0.0f, true, x), 1.0f);
        EXPECT_NEAR(responseAt(50.0f, true, x), 1.0f - normal, 1.0e-6f);
    }
}
} // namespace
