#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ImageEngine
{
// Largest picture we agree to decode; headers can declare sizes that would need gigabytes.
constexpr int maxPictureSide = 16384;
constexpr long long maxPicturePixels = 64LL * 1024 * 1024;
// All frames of an animation together: a few bytes of GIF can ask for thousands of screen-sized frames.
constexpr long long maxAnimationPixels = maxPicturePixels;

// Decodes PNG, JPEG or GIF bytes; an invalid image for anything else, for damaged data and for
// pictures whose declared size is beyond what we agree to decode. The size is checked as each library
// reads it from the header, before any pixel memory is allocated.
juce::Image decodePicture(const void* data, size_t size);

// Every frame of an animated GIF as a viewer shows it, each drawn over what the frames before it left; the
// first is decodePicture's picture. One frame for PNG, JPEG and still GIFs, none where decodePicture has no
// picture. Damage in a later frame ends the animation there. At most maxFrames, and no more than fit in
// maxAnimationPixels.
std::vector<juce::Image> decodePictureFrames(const void* data, size_t size, size_t maxFrames = 64);
} // namespace ImageEngine
