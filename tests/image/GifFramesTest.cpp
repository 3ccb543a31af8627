/*
 * Builds small GIFs in memory and checks how they decode into a list of complete pictures, one per
 * frame. A four-frame animation covering offsets, transparency, disposal, interlacing and local
 * palettes is shared by the drawing, still-picture and damage tests. The remaining tests cut files
 * short, exceed size limits and run past the frame and pixel budgets, where the decoder must
 * return the frames it finished, or none.
 */
#include "image/PictureDecoder.h"
#include "support/AnimatedGif.h"
#include "support/GifEncoder.h"
#include "support/ImageComparison.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

using namespace AnimatedGif;

namespace
{
// 8 x 8: red over yellow; a blue square with two see-through pixels, then put back; three interlaced
// rows, then cleared; a white corner in a palette of its own.
juce::MemoryBlock fourFrameAnimation()
{
    auto halves = gifFrameFilled(0, 0, 8, 8, GifInk::red);
    std::fill(halves.indices.begin() + 32, halves.indices.end(), GifInk::yellow);
    halves.disposal = DISPOSE_DO_NOT;

    auto square = gifFrameFilled(2, 2, 4, 4, GifInk::blue);
    // Row 1, column 1 of the square lands on the screen at (3, 3) over red, and row 3, column 2 at
    // (4, 5) over yellow, so both lower colours must show through.
    square.indices[1 * 4 + 1] = GifInk::cyan;
    square.indices[3 * 4 + 2] = GifInk::cyan;
    square.transparentIndex = GifInk::cyan;
    square.disposal = DISPOSE_PREVIOUS;

    auto stripes = gifFrameFilled(0, 5, 3, 3, GifInk::green);
    // The square's transparent index, a colour again in this frame.
    std::fill(stripes.indices.begin() + 3, stripes.indices.begin() + 6, GifInk::cyan);
    std::fill(stripes.indices.begin() + 6, stripes.indices.end(), GifInk::magenta);
    // The indices are listed top to bottom, but an interlaced three-row frame is stored as rows 0,
    // 2, 1. A decoder that ignored the flag would swap cyan and magenta.
    stripes.interlaced = true;
    stripes.disposal = DISPOSE_BACKGROUND;

    // Index 1 is looked up in the frame's own two-entry palette, where it is white.
    auto corner = gifFrameFilled(6, 0, 2, 2, 1);
    corner.localColours = {{0, 0, 0}, {255, 255, 255}};

    return writeAnimatedGif(8, 8, gifTestPalette, {halves, square, stripes, corner});
}

TEST(GifFramesTest, FramesAreDrawnOverOneAnotherAsAViewerShowsThem)
{
    const auto bytes = fourFrameAnimation();
    const auto frames = ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize());
    ASSERT_EQ(frames.size(), 4u);

    const auto redPixel = juce::Colour(255, 0, 0);
    const auto yellowPixel = juce::Colour(255, 255, 0);
    const auto bluePixel = juce::Colour(0, 0, 255);
    const auto clearPixel = juce::Colour();
    // The table follows the disposals: frame 2 shows what removing the square left, and frame 3
    // what clearing the stripes left. Coordinates are on the screen, not relative to a frame's own
    // rectangle.
    const struct
    {
        size_t frame;
        int x;
        int y;
        juce::Colour expected;
        const char* why;
    } cases[] = {
        {0, 0, 0, redPixel, "first frame, top half"},
        {0, 7, 3, redPixel, "first frame, top half"},
        {0, 0, 4, yellowPixel, "first frame, bottom half"},
        {1, 2, 2, bluePixel, "offset frame, its corner"},
        {1, 5, 5, bluePixel, "offset frame, opposite corner"},
        {1, 6, 6, yellowPixel, "outside the offset frame"},
        {1, 3, 3, redPixel, "transparent index over red"},
        {1, 4, 5, yellowPixel, "transparent index over yellow"},
        {2, 2, 2, redPixel, "restore to previous removes the square"},
        {2, 5, 5, yellowPixel, "restore to previous removes the square"},
        {2, 0, 5, juce::Colour(0, 255, 0), "interlaced, first row"},
        {2, 2, 6, juce::Colour(0, 255, 255), "interlaced, middle row; transparency does not carry over"},
        {2, 1, 7, juce::Colour(255, 0, 255), "interlaced, last row"},
        {3, 0, 5, clearPixel, "restore to background clears the rows"},
        {3, 2, 7, clearPixel, "restore to background clears the rows"},
        {3, 3, 6, yellowPixel, "restore to background stays inside its frame"},
        {3, 6, 0, juce::Colour(255, 255, 255), "local palette"},
        {3, 7, 1, juce::Colour(255, 255, 255), "local palette"},
        {3, 5, 0, redPixel, "beside the last frame"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "frame " << c.frame << " (" << c.x << ", " << c.y << "): " << c.why);
        const auto& frame = frames[c.frame];
        // A decoded frame covers the whole screen even when its GIF rectangle is only 2 x 2.
        ASSERT_EQ(frame.getBounds(), juce::Rectangle<int>(0, 0, 8, 8));
        // Comparing ARGB includes alpha, which tells a cleared pixel from an opaque black one.
        EXPECT_EQ(frame.getPixelAt(c.x, c.y).getARGB(), c.expected.getARGB());
    }
}

juce::MemoryBlock encodedByJuce(juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(image, out);
    return out.getMemoryBlock();
}

TEST(GifFramesTest, OneFrameEqualToDecodePictureForStillPictures)
{
    juce::Image stripes(juce::Image::RGB, 12, 10, true);
    {
        juce::Graphics g(stripes);
        g.fillAll(juce::Colours::darkorange);
        g.setColour(juce::Colours::teal);
        g.fillRect(0, 0, 6, 10);
    }
    // The 2 x 2 frame runs blue, cyan, cyan, grey with cyan transparent, and the 6 x 5 screen
    // around it stays uncovered, so both decoders must agree on what empty pixels look like.
    auto inset = gifFrameFilled(3, 2, 2, 2, GifInk::cyan);
    inset.indices.front() = GifInk::blue;
    inset.indices.back() = GifInk::grey;
    inset.transparentIndex = GifInk::cyan;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        size_t frameCount;
    } cases[] = {
        {"PNG", encodedByJuce(juce::PNGImageFormat(), stripes), 1},
        {"JPEG", encodedByJuce(juce::JPEGImageFormat(), stripes), 1},
        {"still GIF", TestGif::encode(stripes), 1},
        {"still GIF, frame inside the screen", writeAnimatedGif(6, 5, gifTestPalette, {inset}), 1},
        {"animation", fourFrameAnimation(), 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto still = ImageEngine::decodePicture(c.bytes.getData(), c.bytes.getSize());
        ASSERT_TRUE(still.isValid());
        const auto frames = ImageEngine::decodePictureFrames(c.bytes.getData(), c.bytes.getSize());
        ASSERT_EQ(frames.size(), c.frameCount);
        // Both decoders read the same bytes, so even the lossy JPEG has to match pixel for pixel.
        // For the animation, the still picture is its first frame.
        EXPECT_TRUE(TestImages::samePixels(frames.front(), still));
    }
}

// Copies the first count bytes, so count must not exceed the size of bytes.
juce::MemoryBlock gifPrefix(const juce::MemoryBlock& bytes, size_t count)
{
    return juce::MemoryBlock(bytes.getData(), count);
}

TEST(GifFramesTest, DamageBeforeTheFirstFrameEndsGivesNoFrames)
{
    const auto still = writeAnimatedGif(8, 8, gifTestPalette, {gifFrameFilled(1, 1, 6, 6, GifInk::blue)});
    ASSERT_EQ(ImageEngine::decodePictureFrames(still.getData(), still.getSize()).size(), 1u);
    // Every cut short of the trailer takes part of the only frame.
    for (size_t cut = 0; cut + 1 < still.getSize(); ++cut)
    {
        // Cuts run from 0 to size - 2. Keeping size - 1 bytes would drop only the one-byte trailer
        // and leave the frame whole.
        const auto bytes = gifPrefix(still, cut);
        EXPECT_TRUE(ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize()).empty()) << cut;
    }

    juce::MemoryBlock garbage("GIF89a", 6);
    for (int i = 0; i < 64; ++i)
        garbage.append("\x13\xFE", 2);
    // The first oversized screen is one row high, so its side rather than its area is too large.
    // The second asks for 81 million pixels, which the limit on the area has to catch.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"signature and noise", garbage},
        {"screen wider than allowed", writeAnimatedGif(ImageEngine::maxPictureSide + 1, 1, gifTestPalette,
                                                       {gifFrameFilled(0, 0, 1, 1, GifInk::red)})},
        {"screen of too many pixels",
         writeAnimatedGif(9000, 9000, gifTestPalette, {gifFrameFilled(0, 0, 1, 1, GifInk::red)})},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ImageEngine::decodePictureFrames(c.bytes.getData(), c.bytes.getSize()).empty()) << c.name;
    EXPECT_TRUE(ImageEngine::decodePictureFrames(nullptr, 0).empty());
}

// Viewers show what arrived before the damage; so do we.
TEST(GifFramesTest, DamageInALaterFrameKeepsTheFramesBeforeIt)
{
    const auto whole = fourFrameAnimation();
    const auto wholeFrames = ImageEngine::decodePictureFrames(whole.getData(), whole.getSize());
    ASSERT_EQ(wholeFrames.size(), 4u);
    size_t previousCount = 0;
    for (size_t cut = 0; cut + 1 < whole.getSize(); ++cut)
    {
        SCOPED_TRACE(cut);
        const auto bytes = gifPrefix(whole, cut);
        const auto frames = ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize());
        // A longer prefix must not decode to fewer frames, so the count climbs from 0 to 3 as the
        // cuts pass the ends of the first three frames.
        ASSERT_GE(frames.size(), previousCount);
        ASSERT_LT(frames.size(), 4u) << "a cut animation lost no frame";
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_TRUE(TestImages::samePixels(frames[i], wholeFrames[i])) << "frame " << i;
        previousCount = frames.size();
    }
    EXPECT_EQ(previousCount, 3u);
    // Without the trailer the fourth frame is still complete, so it counts.
    const auto withoutTrailer = gifPrefix(whole, whole.getSize() - 1);
    EXPECT_EQ(ImageEngine::decodePictureFrames(withoutTrailer.getData(), withoutTrailer.getSize()).size(),
              4u);

    // This frame fills the 8 x 8 screen and is used first and last. The middle one reaches to 4 +
    // 5 = 9, one column too far, which ends decoding: the third frame is dropped although it would
    // fit.
    auto outside = gifFrameFilled(0, 0, 8, 8, GifInk::white);
    const auto wider =
        writeAnimatedGif(8, 8, gifTestPalette, {outside, gifFrameFilled(4, 4, 5, 1, GifInk::red), outside});
    EXPECT_EQ(ImageEngine::decodePictureFrames(wider.getData(), wider.getSize()).size(), 1u)
        << "a frame beyond the screen";
}

// One pixel per frame along a row, so frame k shows k + 1 pixels.
TEST(GifFramesTest, LongAnimationsGiveTheirFirstFrames)
{
    constexpr int length = 70;
    std::vector<GifTestFrame> dots;
    for (int k = 0; k < length; ++k)
        dots.push_back(gifFrameFilled(k, 0, 1, 1, static_cast<GifPixelType>(k % 8)));
    const auto bytes = writeAnimatedGif(length, 1, gifTestPalette, dots);

    const struct
    {
        size_t maxFrames;
        size_t expected;
    } cases[] = {{64, 64}, {5, 5}, {1, 1}, {0, 0}, {100, length}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxFrames);
        const auto frames = ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize(), c.maxFrames);
        ASSERT_EQ(frames.size(), c.expected);
        // Calling back() on an empty vector is undefined, so the zero limit ends here.
        if (frames.empty())
            continue;
        // With a limit of 64 the last frame is 63: pixel 63 has palette entry 63 % 8 = 7, and
        // pixel 64 is still transparent. With a limit of 100 all 70 frames arrive and there is no
        // next pixel to check.
        const auto last = static_cast<int>(c.expected) - 1;
        const auto& ink = gifTestPalette[static_cast<size_t>(last % 8)];
        EXPECT_EQ(frames.back().getPixelAt(last, 0), juce::Colour(ink.Red, ink.Green, ink.Blue));
        if (last + 1 < length)
        {
            EXPECT_EQ(frames.back().getPixelAt(last + 1, 0).getAlpha(), 0);
        }
    }
    EXPECT_EQ(ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize()).size(), 64u) << "by default";
}

// Six dots on a 4096 x 4096 screen: a file of a few hundred bytes asking for 400 MB of frames.
TEST(GifFramesTest, FramesStopWhereTheyWouldPassThePixelBudget)
{
    constexpr int side = 4096;
    std::vector<GifTestFrame> dots;
    for (int k = 0; k < 6; ++k)
        dots.push_back(gifFrameFilled(k, 0, 1, 1, GifInk::red));
    const auto bytes = writeAnimatedGif(side, side, gifTestPalette, dots);
    const auto frames = ImageEngine::decodePictureFrames(bytes.getData(), bytes.getSize());
    // The division rounds down to whole frames of 16777216 pixels. The result has to be below 6,
    // or the budget would not be reached and the test would prove nothing.
    const auto fit = static_cast<size_t>(ImageEngine::maxAnimationPixels / (side * side));
    ASSERT_LT(fit, dots.size());
    EXPECT_EQ(frames.size(), fit);
}
} // namespace
