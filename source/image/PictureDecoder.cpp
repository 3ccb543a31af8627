#include "PictureDecoder.h"

#include <png.h>
#include <jpeglib.h>
#include <gif_lib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

// Each format is decoded with its reference library directly, behind an exact signature check. JUCE's own
// readers, as Debian builds them, crash on damaged PNG and JPEG data and overrun buffers on malformed GIFs.
namespace ImageEngine
{
namespace
{
bool sizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           width * height <= maxPicturePixels;
}

juce::Image imageFromRgba(const std::vector<uint8_t>& rgba, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            const auto* p = row + x * 4;
            juce::PixelARGB argb(p[3], p[0], p[1], p[2]);
            argb.premultiply();
            *reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(x, y)) = argb;
        }
    }
    return image;
}

juce::Image decodePng(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
        return {};
    if (!sizeAllowed(png.width, png.height))
    {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return {};
    }
    return imageFromRgba(rgba, static_cast<int>(png.width), static_cast<int>(png.height));
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return; it jumps back into readJpeg.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// In place, four bytes per pixel; K darkens every channel.
void cmykToRgba(std::vector<uint8_t>& pixels, bool inverted)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        auto* p = pixels.data() + i;
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c)
        {
            const unsigned paper = inverted ? p[c] : 255u - p[c];
            p[c] = static_cast<uint8_t>((paper * k + 127u) / 255u);
        }
        p[3] = 255;
    }
}

// Only trivially destructible locals live between the setjmp and a possible jump.
bool readJpeg(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegQuiet;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sizeAllowed(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Print and photo tools write CMYK, or YCCK, which libjpeg turns into CMYK; those are converted below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const auto stride = static_cast<size_t>(width) * 4;
    rgba.resize(stride * static_cast<size_t>(height));
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = rgba.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Adobe's tools store CMYK inverted (0 = full ink) and mark the file with their APP14 segment.
    const bool inverted = info.saw_Adobe_marker != 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk)
        cmykToRgba(rgba, inverted);
    return true;
}

juce::Image decodeJpeg(const void* data, size_t size)
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!readJpeg(data, size, rgba, width, height))
        return {};
    return imageFromRgba(rgba, width, height);
}

struct GifSource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

int gifRead(GifFileType* gif, GifByteType* destination, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    const auto available =
        std::min(static_cast<size_t>(std::max(0, length)), source->size - source->position);
    std::memcpy(destination, source->data + source->position, available);
    source->position += available;
    return static_cast<int>(available);
}

// A graphic control extension governs only the frame that follows it.
struct GifFrameControl
{
    int transparentIndex = -1;
    int disposal = DISPOSAL_UNSPECIFIED;
};

// Flags, delay (2 bytes), transparent index; the disposal method sits in bits 2 to 4 of the flags.
void readGifControl(const GifByteType* block, GifFrameControl& control)
{
    if (block == nullptr || block[0] < 4)
        return;
    control.disposal = (block[1] >> 2) & 7;
    if ((block[1] & 1) != 0)
        control.transparentIndex = block[4];
}

// Interlaced frames arrive in four passes over every 8th, 8th, 4th and 2nd row.
bool readGifIndices(GifFileType* gif, std::vector<GifPixelType>& indices)
{
    const auto& frame = gif->Image;
    indices.resize(static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int start = frame.Interlace ? starts[pass] : 0;
        const int step = frame.Interlace ? steps[pass] : 1;
        for (int y = start; y < frame.Height; y += step)
            if (DGifGetLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.Width),
                            frame.Width) != GIF_OK)
                return false;
    }
    return true;
}

uint8_t* screenPixel(std::vector<uint8_t>& screen, int screenWidth, int x, int y)
{
    return screen.data() +
           (static_cast<size_t>(y) * static_cast<size_t>(screenWidth) + static_cast<size_t>(x)) * 4;
}

// Transparent pixels, and indices the palette does not have, leave what is beneath.
void drawGifFrame(const GifImageDesc& frame, const ColorMapObject& colours,
                  const std::vector<GifPixelType>& indices, int transparentIndex,
                  std::vector<uint8_t>& screen, int screenWidth)
{
    for (int y = 0; y < frame.Height; ++y)
        for (int x = 0; x < frame.Width; ++x)
        {
            const int index =
                indices[static_cast<size_t>(y) * static_cast<size_t>(frame.Width) + static_cast<size_t>(x)];
            if (index == transparentIndex || index >= colours.ColorCount)
                continue;
            auto* p = screenPixel(screen, screenWidth, frame.Left + x, frame.Top + y);
            p[0] = colours.Colors[index].Red;
            p[1] = colours.Colors[index].Green;
            p[2] = colours.Colors[index].Blue;
            p[3] = 255;
        }
}

// The background a frame's rectangle is restored to is the one the screen starts with: transparent, as
// browsers do, whatever background colour the file names.
void clearGifFrame(const GifImageDesc& frame, std::vector<uint8_t>& screen, int screenWidth)
{
    for (int y = 0; y < frame.Height; ++y)
        std::memset(screenPixel(screen, screenWidth, frame.Left, frame.Top + y), 0,
                    static_cast<size_t>(frame.Width) * 4);
}

// Frames drawn over one another on the logical screen, as a viewer shows them; transparent where no frame has
// drawn. Damage ends the animation at the last whole frame, so the result is empty only when the first frame
// cannot be read.
std::vector<juce::Image> decodeGifFrames(const void* data, size_t size, size_t maxFrames)
{
    std::vector<juce::Image> frames;
    GifSource source{static_cast<const uint8_t*>(data), size, 0};
    int error = 0;
    auto* gif = DGifOpen(&source, gifRead, &error);
    if (gif == nullptr)
        return frames;

    const auto screenWidth = gif->SWidth;
    const auto screenHeight = gif->SHeight;
    const auto screenPixels = static_cast<long long>(screenWidth) * screenHeight;
    std::vector<uint8_t> screen;
    std::vector<uint8_t> beforeFrame;
    std::vector<GifPixelType> indices;
    GifFrameControl control;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    bool done = maxFrames == 0 || !sizeAllowed(screenWidth, screenHeight);
    while (!done && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE)
    {
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                break;
            if (code == GRAPHICS_EXT_FUNC_CODE)
                readGifControl(block, control);
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                {
                    done = true;
                    break;
                }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif) != GIF_OK)
            break;
        const auto& frame = gif->Image;
        const auto* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
            frame.Left + frame.Width > screenWidth || frame.Top + frame.Height > screenHeight ||
            !readGifIndices(gif, indices))
            break;

        // The budget is checked before the next frame's memory is taken; the last frame is not disposed of,
        // so that a still picture never copies its screen.
        const bool last = frames.size() + 1 >= maxFrames ||
                          static_cast<long long>(frames.size() + 2) * screenPixels > maxAnimationPixels;
        if (screen.empty())
            screen.assign(static_cast<size_t>(screenPixels) * 4, 0);
        if (!last && control.disposal == DISPOSE_PREVIOUS)
            beforeFrame = screen;
        drawGifFrame(frame, *colours, indices, control.transparentIndex, screen, screenWidth);
        frames.push_back(imageFromRgba(screen, screenWidth, screenHeight));
        if (last)
            break;
        if (control.disposal == DISPOSE_BACKGROUND)
            clearGifFrame(frame, screen, screenWidth);
        else if (control.disposal == DISPOSE_PREVIOUS)
            screen.swap(beforeFrame);
        control = {};
    }
    DGifCloseFile(gif, &error);
    return frames;
}

bool startsWith(const void* data, size_t size, const void* signature, size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}

enum class PictureFormat
{
    none,
    png,
    jpeg,
    gif
};

PictureFormat formatOf(const void* data, size_t size)
{
    if (data == nullptr || size < 5)
        return PictureFormat::none;
    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jpegSignature[] = {0xFF, 0xD8, 0xFF};
    if (startsWith(data, size, pngSignature, sizeof(pngSignature)))
        return PictureFormat::png;
    if (startsWith(data, size, jpegSignature, sizeof(jpegSignature)))
        return PictureFormat::jpeg;
    if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6))
        return PictureFormat::gif;
    return PictureFormat::none;
}
} // namespace

juce::Image decodePicture(const void* data, size_t size)
{
    switch (formatOf(data, size))
    {
    case PictureFormat::png:
        return decodePng(data, size);
    case PictureFormat::jpeg:
        return decodeJpeg(data, size);
    case PictureFormat::gif:
    {
        const auto frames = decodeGifFrames(data, size, 1);
        return frames.empty() ? juce::Image() : frames.front();
    }
    case PictureFormat::none:
        break;
    }
    return {};
}

std::vector<juce::Image> decodePictureFrames(const void* data, size_t size, size_t maxFrames)
{
    if (formatOf(data, size) == PictureFormat::gif)
        return decodeGifFrames(data, size, maxFrames);
    auto picture = decodePicture(data, size);
    if (!picture.isValid() || maxFrames == 0)
        return {};
    return {picture};
}
} // namespace ImageEngine
