#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ImageEngine
{
// Largest picture we agree to decode; headers can declare sizes that would need gigabytes.
constexpr int maxPictureSide = 16384;
constexpr long long maxPicturePixels = 64LL * 1024 * 1024;

// Decodes PNG, JPEG or GIF bytes; an invalid image for anything else, for damaged data and for
// pictures whose declared size is beyond what we agree to decode. The size is checked as each library
// reads it from the header, before any pixel memory is allocated.
juce::Image decodePicture(const void* data, size_t size);
} // namespace ImageEngine
