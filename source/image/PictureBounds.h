#pragma once

#include <cstddef>
#include <optional>

namespace ImageEngine
{
// Largest picture we agree to decode; headers can declare sizes that would need gigabytes.
constexpr int maxPictureSide = 16384;
constexpr long long maxPicturePixels = 64LL * 1024 * 1024;

struct PictureSize
{
    int width = 0;
    int height = 0;
};

// The size a PNG, JPEG or GIF header declares, without decoding pixels; nothing for other data.
std::optional<PictureSize> readDeclaredSize(const void* data, size_t size);

// True when the header declares a size we will decode (unknown formats pass: the decoder refuses them).
bool isDeclaredSizeAcceptable(const void* data, size_t size);
} // namespace ImageEngine
