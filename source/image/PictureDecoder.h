#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ImageEngine
{
// Decodes PNG, JPEG or GIF bytes; an invalid image for anything else, for damaged data and for
// pictures whose declared size is beyond what we agree to decode.
juce::Image decodePicture(const void* data, size_t size);
} // namespace ImageEngine
