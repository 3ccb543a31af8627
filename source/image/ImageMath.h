#pragma once

#include "Grid.h"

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
struct Colour3
{
    float red;
    float green;
    float blue;
};

// Mean colour of the cells [x0, x1) x [y0, y1), summed row by row so every caller gets the same floats.
inline Colour3 blockAverage(const Grid& src, int x0, int y0, int x1, int y1) noexcept
{
    float sumR = 0.0f;
    float sumG = 0.0f;
    float sumB = 0.0f;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const size_t i = src.index(x, y);
            sumR += src.red[i];
            sumG += src.green[i];
            sumB += src.blue[i];
        }
    }
    const auto count = static_cast<float>((x1 - x0) * (y1 - y0));
    return {sumR / count, sumG / count, sumB / count};
}
} // namespace ImageMath
} // namespace ImageEngine
