/*
 * Runs the Ascii treatment on simple pictures and compares the result with glyphs worked out in
 * the tests. Uniform grey or coloured pictures at character size 12 are held against the
 * hand-drawn art, and the partial column at the right is left out by expecting whatever the output
 * holds there. Size 7 is used for the characters cut by the right and bottom edges, where the
 * expected solid square is simple enough to compute.
 */
#include "image/Treatments.h"

#include "GridFixtures.h"
#include "TreatmentFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TreatmentFixtures;

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::isBlack;
using ImageEngine::Grid;
using ImageEngine::Settings;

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

// A uniform grey and the index in glyphArt of the glyph it must produce.
struct GlyphCase
{
    float grey;
    int level;
};

class AsciiGlyphs : public ::testing::TestWithParam<GlyphCase>
{
};

// With one grey everywhere, all characters have the same average, so the same glyph must repeat
// every 12 cells.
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
            // The remainders turn a picture cell into a cell of its character: (30, 17) reads row
            // 5, column 6 of the art. Rows need no limit like that on x, since 120 = 10 x 12.
            const bool inked = whole && art[static_cast<size_t>(y % 12)][static_cast<size_t>(x % 12)] == '#';
            r = g = b = inked ? 1.0f : 0.0f;
            if (!whole)
                r = g = b = out.red[out.index(x, y)]; // cut column: not judged here
        }));
}

// The cases fit a level of grey x 5, rounded down and capped at 4: 0.5 gives 2.5 and so level 2,
// while 1.0 would give 5 and has to stay on the solid block.
INSTANTIATE_TEST_SUITE_P(Levels, AsciiGlyphs,
                         ::testing::Values(GlyphCase{0.1f, 0}, GlyphCase{0.3f, 1}, GlyphCase{0.5f, 2},
                                           GlyphCase{0.7f, 3}, GlyphCase{0.9f, 4}, GlyphCase{1.0f, 4}));

TEST(Treatments, AsciiCutsEdgeCharactersInsteadOfShrinkingThem)
{
    // 160 = 22 x 7 + 6 and 120 = 17 x 7 + 1: the last column of characters is 6 wide, the last row 1 high.
    Settings settings = withTreatment(4);
    settings.ascii_size = 7.0f;
    const Grid out = ImageEngine::applyTreatment(uniformGrid(1, 1, 1), settings);

    // The solid block at size 7 has a blank border one cell wide, so local cells 1 to 5 of 0 to 6
    // are lit.
    auto insideSquare = [](int local) { return local >= 1 && local <= 5; };
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int x, int y, float& r, float& g, float& b)
        { r = g = b = (insideSquare(x % 7) && insideSquare(y % 7) && y < 119) ? 1.f : 0.f; }));
    // Column 159 is local column 5 of the character starting at 154, the last lit column of a
    // 7-cell square. A square shrunk to 6 cells with the same border would end one column earlier.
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
    // The light starts at 154 = 22 x 7, exactly where the cut characters begin, so no whole
    // character receives any. Spread over 7 columns their average would be 0.9 x 6 / 7 = 0.77.
    const Grid source =
        gridFrom([](int x, int, float& r, float& g, float& b) { r = g = b = x >= 154 ? 0.9f : 0.0f; });
    const Grid out = ImageEngine::applyTreatment(source, settings);

    auto insideSquare = [](int local) { return local >= 1 && local <= 5; };
    EXPECT_TRUE(matchesEverywhere(
        out, [&](int x, int y, float& r, float& g, float& b)
        { r = g = b = (x >= 154 && insideSquare(x % 7) && insideSquare(y % 7) && y < 119) ? 1.0f : 0.0f; }));
}

// r, g and b fill the picture; level picks the expected glyph, and the ink values are the colour
// its lit cells must have.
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

// The expected ink is the average divided by its strongest channel: (0.6, 0.3, 0) / 0.6 gives (1,
// 0.5, 0). For very dark colours the divisor is 0.05, so 0.02 becomes 0.4 and not 1.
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
                // All three channels are handed back for the cut column, because they differ here;
                // the grey test can use red for all of them.
                const size_t i = out.index(x, y);
                r = out.red[i], g = out.green[i], b = out.blue[i];
            }
        },
        2.0e-6f));
}

// Inversion changes the choice of glyph but not the ink: the near-black case gets the solid block
// of a bright cell, yet its ink is still computed from 0.02, 0.01 and 0. For inverted white the
// ink does not matter, as the blank glyph has no lit cell.
INSTANTIATE_TEST_SUITE_P(
    Table, AsciiColour,
    ::testing::Values(AsciiColourCase{0.6f, 0.3f, 0.0f, false, 1, 1.0f, 0.5f, 0.0f}, // orange dot
                      AsciiColourCase{0.2f, 0.8f, 0.4f, false, 2, 0.25f, 1.0f, 0.5f},
                      AsciiColourCase{1.0f, 1.0f, 1.0f, true, 0, 0.0f, 0.0f, 0.0f}, // white inverted: blank
                      // near black inverted: solid block, the channel floor of 0.05 keeps it dim
                      AsciiColourCase{0.02f, 0.01f, 0.0f, true, 4, 0.4f, 0.2f, 0.0f}));
} // namespace
