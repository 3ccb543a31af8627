#pragma once

#include <cmath>

namespace ImageEngine
{
namespace ImageMath
{
// Nearest integer with ties to even, through double precision: the same result as the framework's
// roundToInt, so the image code needs no framework headers.
inline int roundToInt(float value) noexcept
{
    return static_cast<int>(std::lrint(static_cast<double>(value)));
}

inline float clamp01(float value) noexcept
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

// Rec. 601 weights; the grouping is fixed so that every build gives bit-identical pictures.
inline float luminance(float red, float green, float blue) noexcept
{
    return (0.299f * red + 0.587f * green) + 0.114f * blue;
}
} // namespace ImageMath
} // namespace ImageEngine
