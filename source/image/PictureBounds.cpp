/*
 * Finds the size a picture's header declares and tests it against the side and pixel limits,
 * without decoding. The signature picks the format: PNG and GIF hold the size at fixed offsets,
 * while JPEG needs a walk through its segments. Data that yields no size is accepted by the limit
 * test.
 */
#include "PictureBounds.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace ImageEngine
{
namespace
{
int bigEndian16(const uint8_t* p)
{
    return (p[0] << 8) | p[1];
}

// Widened before the shift, as a top byte of 0x80 or more would overflow an int.
long long bigEndian32(const uint8_t* p)
{
    return (static_cast<long long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

int littleEndian16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

std::optional<PictureSize> jpegSize(const uint8_t* p, size_t size)
{
    // Walk the marker segments up to the first start-of-frame, which carries the frame size.
    size_t pos = 2;
    while (pos + 4 <= size)
    {
        if (p[pos] != 0xFF)
            return std::nullopt;
        const auto marker = p[pos + 1];
        // Repeated 0xFF bytes are padding before a marker, so advance by just one.
        if (marker == 0xFF)
        {
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            pos += 2;
            continue;
        }
        const auto length = static_cast<size_t>(bigEndian16(p + pos + 2));
        // C4, C8 and CC lie in the frame range but do not start a frame.
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame)
        {
            if (pos + 9 > size)
                return std::nullopt;
            // JPEG stores the height before the width.
            return PictureSize{bigEndian16(p + pos + 7), bigEndian16(p + pos + 5)};
        }
        if (length < 2)
            return std::nullopt;
        // The length counts its own two bytes but not the marker: length 16 moves pos from 2 to
        // 20.
        pos += 2 + length;
    }
    return std::nullopt;
}
} // namespace

std::optional<PictureSize> readDeclaredSize(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

    if (size >= 24 && std::memcmp(p, pngSignature, sizeof(pngSignature)) == 0)
    {
        const auto w = bigEndian32(p + 16);
        const auto h = bigEndian32(p + 20);
        // A width or height beyond int range is as good as infinite here.
        return PictureSize{static_cast<int>(std::min(w, 1LL << 30)),
                           static_cast<int>(std::min(h, 1LL << 30))};
    }
    if (size >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return PictureSize{littleEndian16(p + 6), littleEndian16(p + 8)};
    if (size >= 4 && p[0] == 0xFF && p[1] == 0xD8)
        return jpegSize(p, size);
    return std::nullopt;
}

bool isDeclaredSizeAcceptable(const void* data, size_t size)
{
    const auto declared = readDeclaredSize(data, size);
    if (!declared)
        return true;
    // Sides reach at most 2^30, so the product fits in 64 bits.
    const auto pixels = static_cast<long long>(declared->width) * declared->height;
    // Both limits matter: 8192 x 8192 just passes, while 16384 x 16384 fails on pixels alone.
    return declared->width <= maxPictureSide && declared->height <= maxPictureSide &&
           pixels <= maxPicturePixels;
}
} // namespace ImageEngine
