/*
 * Builds animated GIFs in memory from plain frame descriptions, for tests that decode them. A test
 * fills GifTestFrame values, by hand or with gifFrameFilled, and passes them with a palette to
 * writeAnimatedGif. That function drives giflib's encoder, which sends its output through
 * appendGifBytes into a JUCE memory block. Encoder errors are reported as test failures, not
 * thrown.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

// Animated GIFs written with giflib's own encoder, so the decoder is checked against another implementation
// of the format.
namespace AnimatedGif
{
struct GifTestFrame
{
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    // Must hold at least width * height entries, top row first even when interlaced; the writer
    // picks the rows out in pass order.
    std::vector<GifPixelType> indices; // row by row
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
    std::vector<GifColorType> localColours; // none: the screen's palette
};

// giflib takes a return value other than length as a failed write. UserData is the pointer given
// to EGifOpen.
inline int appendGifBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<juce::MemoryBlock*>(gif->UserData)->append(bytes, static_cast<size_t>(length));
    return length;
}

// Rows in the order giflib's encoder wants them: interlaced frames by passes.
inline std::vector<int> gifRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    // For height 8 the interlaced passes give 0, then 4, then 2 6, then 1 3 5 7; without
    // interlacing a single pass gives 0 to 7.
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1)
            rows.push_back(y);
    return rows;
}

// Written with giflib's own encoder, so the decoder is checked against another implementation of the format.
inline juce::MemoryBlock writeAnimatedGif(int width, int height, std::vector<GifColorType> palette,
                                          std::vector<GifTestFrame> frames)
{
    juce::MemoryBlock bytes;
    int error = 0;
    auto* gif = EGifOpen(&bytes, appendGifBytes, &error);
    if (gif == nullptr)
    {
        ADD_FAILURE() << "EGifOpen: " << GifErrorString(error);
        return {};
    }
    // Graphic control extensions belong to GIF89a, and the version goes out with the screen
    // descriptor, so it is set first.
    EGifSetGifVersion(gif, true);
    // giflib makes a colour map only for a power-of-two number of colours.
    auto* screenColours = GifMakeMapObject(static_cast<int>(palette.size()), palette.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, screenColours) == GIF_OK;
    // The encoder keeps its own copy of the map, so this one is released at once.
    GifFreeMapObject(screenColours);
    for (auto& frame : frames)
    {
        // The delay is in hundredths of a second: 10 shows each frame for 100 ms.
        GraphicsControlBlock control{frame.disposal, false, 10, frame.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // Once ok is false, the remaining writes are skipped by the short circuit.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof(extension), extension) == GIF_OK;
        auto* localColours =
            frame.localColours.empty()
                ? nullptr
                : GifMakeMapObject(static_cast<int>(frame.localColours.size()), frame.localColours.data());
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                    localColours) == GIF_OK;
        GifFreeMapObject(localColours);
        for (const auto y : gifRowOrder(frame.height, frame.interlaced))
            ok = ok && EGifPutLine(gif, frame.indices.data() + y * frame.width, frame.width) == GIF_OK;
    }
    // Closing comes before the test of ok, because it must also happen after a failed write.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok)
        ADD_FAILURE() << "giflib could not write the animation";
    return bytes;
}

// Eight entries, a power of two as giflib requires.
inline const std::vector<GifColorType> gifTestPalette = {
    {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
    {255, 0, 255}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255},
};
// Indices into gifTestPalette.
namespace GifInk
{
// The order must follow gifTestPalette, since each value is used as an index into it.
enum : GifPixelType
{
    red,
    green,
    blue,
    yellow,
    magenta,
    cyan,
    grey,
    white
};
} // namespace GifInk

inline GifTestFrame gifFrameFilled(int left, int top, int width, int height, GifPixelType index)
{
    GifTestFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indices.assign(static_cast<size_t>(width * height), index);
    return frame;
}

} // namespace AnimatedGif
