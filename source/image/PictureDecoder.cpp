#include "PictureDecoder.h"

#include "PictureBounds.h"

#if TESSARINE_HAS_LIBPNG
#include <png.h>
#endif

#include <cstring>
#include <vector>

namespace ImageEngine
{
#if TESSARINE_HAS_LIBPNG
namespace
{
// libpng's simplified reader reports damage as a result instead of a long jump through JUCE's
// wrapper, which crashes on corrupt data when JUCE is built against the system libpng.
juce::Image decodePng(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
        return {};

    const auto width = static_cast<int>(png.width);
    const auto height = static_cast<int>(png.height);
    if (png.width > static_cast<png_uint_32>(maxPictureSide) ||
        png.height > static_cast<png_uint_32>(maxPictureSide) ||
        static_cast<long long>(width) * height > maxPicturePixels)
    {
        png_image_free(&png);
        return {};
    }

    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return {};
    }

    juce::Image image(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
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
} // namespace
#endif

juce::Image decodePicture(const void* data, size_t size)
{
    if (data == nullptr || size < 5 || !isDeclaredSizeAcceptable(data, size))
        return {};

#if TESSARINE_HAS_LIBPNG
    static const unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= sizeof(pngSignature) && std::memcmp(data, pngSignature, sizeof(pngSignature)) == 0)
        return decodePng(data, size);
#endif
    return juce::ImageFileFormat::loadFrom(data, size);
}
} // namespace ImageEngine
