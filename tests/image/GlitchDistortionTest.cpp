/*
 * Checks distortion 6, which cuts the picture into horizontal bands and pulls some of them
 * sideways, with red and blue displaced in opposite directions around green. The input grid stores
 * column numbers as colours, so the tear of a row can be read back from the output and compared
 * across its band. The last test replays the random stream next to the result, which ties the
 * tears to the exact order of draws.
 */
#include "image/Distortions.h"

#include "GridFixtures.h"
#include "image/DistortionRandom.h"
#include "DistortionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DistortionFixtures;

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Settings;

// ---------------------------------------------------------------------------------------------------------
// Glitch

// All three planes hold the column, so the sideways pull of each plane can be read back.
Grid columnGrid()
{
    return gridFrom([](int x, int, float& r, float& g, float& b)
                    { r = g = b = static_cast<float>(x) / 255.0f; });
}

// Maps a column difference to the shortest signed one: W - 3 becomes -3. A pull of exactly half
// the width reads as W / 2, whichever way it went.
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
    // The difference can cross the edge: green W - 1 and red 1 differ by 2 - W, which wraps to a
    // split of 2.
    const int split = signedWrap(code(out.red[first]) - code(out.green[first]));
    for (int x = 0; x < W; ++x)
    {
        const size_t i = out.index(x, y);
        // These are EXPECT checks because ASSERT can only be used in functions that return void.
        EXPECT_EQ(code(out.green[i]), wrapped(x + offset, W));
        EXPECT_EQ(code(out.red[i]), wrapped(x + offset + split, W));
        EXPECT_EQ(code(out.blue[i]), wrapped(x + offset - split, W));
    }
    return {offset, split};
}

// A band is torn when its first fraction is below the corruption, and no fraction is below 0.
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
            // A torn band has a split of at least 1 even when its offset is 0, so it is not
            // mistaken for an untouched one.
            if (tear.offset == 0 && tear.split == 0)
                continue; // untouched band
            ++tornBands;
            ASSERT_LE(std::abs(tear.offset), static_cast<int>(c.corrupt * W / 2.0f));
            // Offset -10 gives split 3, and offset 2 gives max(1, 0) = 1.
            ASSERT_EQ(tear.split, std::max(1, std::abs(tear.offset) / 3)) << "band at row " << y0;
        }
    }
    // Fractions stay below 1, so a corruption of 1 leaves no band out.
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

        // Seeded with the same kind and user seed as the distortion. A wrong number of draws in
        // one band would put the later bands out of step.
        ImageEngine::DistortionRandom stream(ImageEngine::DistortionRandom::seedFor(6, seed));
        for (int y0 = 0; y0 < H; y0 += 12)
        {
            const Tear tear = tearOfRow(out, y0);
            if (stream.randomUnit() >= 0.5f)
            {
                EXPECT_TRUE(tear.offset == 0 && tear.split == 0) << "seed " << seed << " band at " << y0;
                continue;
            }
            // A second fraction of 0.75 gives (1.5 - 1) * 0.5 * W * 0.5, a pull of W / 8 columns;
            // below 0.5 the pull turns negative. The tolerance of 0.5 in the comparison allows for
            // rounding to whole columns.
            const float pull = (2.0f * stream.randomUnit() - 1.0f) * 0.5f * W * 0.5f;
            EXPECT_GE(tear.split, 1) << "seed " << seed << " band at " << y0;
            EXPECT_NEAR(static_cast<float>(tear.offset), pull, 0.5f) << "seed " << seed << " band at " << y0;
        }
    }
}
} // namespace
