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

// The first frame, drawn on the logical screen; transparent where the frame does not cover it.
juce::Image decodeGif(const void* data, size_t size)
{
    GifSource source{static_cast<const uint8_t*>(data), size, 0};
    int error = 0;
    auto* gif = DGifOpen(&source, gifRead, &error);
    if (gif == nullptr)
        return {};

    juce::Image result;
    const auto screenWidth = gif->SWidth;
    const auto screenHeight = gif->SHeight;
    int transparentIndex = -1;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    bool done = !sizeAllowed(screenWidth, screenHeight);
    while (!done && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE)
    {
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                break;
            // Graphic control extension: flags, delay (2 bytes), transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1) != 0)
                transparentIndex = block[4];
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

        done = true;
        if (DGifGetImageDesc(gif) != GIF_OK)
            break;
        const auto& frame = gif->Image;
        const auto* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
            frame.Left + frame.Width > screenWidth || frame.Top + frame.Height > screenHeight)
            break;

        std::vector<GifPixelType> indices(static_cast<size_t>(frame.Width) *
                                          static_cast<size_t>(frame.Height));
        bool ok = true;
        // Interlaced frames arrive in four passes over every 8th, 8th, 4th and 2nd row.
        const int starts[] = {0, 4, 2, 1};
        const int steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes && ok; ++pass)
        {
            const int start = frame.Interlace ? starts[pass] : 0;
            const int step = frame.Interlace ? steps[pass] : 1;
            for (int y = start; y < frame.Height && ok; y += step)
                ok = DGifGetLine(gif,
                                 indices.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.Width),
                                 frame.Width) == GIF_OK;
        }
        if (!ok)
            break;

        std::vector<uint8_t> rgba(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 4,
                                  0);
        for (int y = 0; y < frame.Height; ++y)
        {
            for (int x = 0; x < frame.Width; ++x)
            {
                const int index = indices[static_cast<size_t>(y) * static_cast<size_t>(frame.Width) +
                                          static_cast<size_t>(x)];
                if (index == transparentIndex || index >= colours->ColorCount)
                    continue;
                auto* p =
                    rgba.data() + (static_cast<size_t>(frame.Top + y) * static_cast<size_t>(screenWidth) +
                                   static_cast<size_t>(frame.Left + x)) *
                                      4;
                p[0] = colours->Colors[index].Red;
                p[1] = colours->Colors[index].Green;
                p[2] = colours->Colors[index].Blue;
                p[3] = 255;
            }
        }
        result = imageFromRgba(rgba, screenWidth, screenHeight);
    }
    DGifCloseFile(gif, &error);
    return result;
}

bool startsWith(const void* data, size_t size, const void* signature, size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}
} // namespace

juce::Image decodePicture(const void* data, size_t size)
{
    if (data == nullptr || size < 5)
        return {};

    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jpegSignature[] = {0xFF, 0xD8, 0xFF};
    if (startsWith(data, size, pngSignature, sizeof(pngSignature)))
        return decodePng(data, size);
    if (startsWith(data, size, jpegSignature, sizeof(jpegSignature)))
        return decodeJpeg(data, size);
    if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6))
        return decodeGif(data, size);
    return {};
}
} // namespace ImageEngine
