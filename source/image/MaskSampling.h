#pragma once

#include "Mask.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The bilinear mask read, shared by the mask filter and the editor's gain-curve view so both read the
// same value at the same place.
namespace ImageEngine
{
// Clamps to [0, 1]; NaN becomes 0 so it can never index outside the mask.
inline float unitClamp(float value) noexcept
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

// Where a position in [0, 1] falls among count cells: the cell below, the one above (the last cell at the
// top) and the fraction between them.
struct MaskTap
{
    int32_t lower = 0;
    int32_t upper = 0;
    float fraction = 0.0f;
};

inline MaskTap maskTap(float position, int32_t count) noexcept
{
    const auto x = unitClamp(position) * static_cast<float>(count - 1);
    const auto lower = static_cast<int32_t>(x);
    return {lower, std::min(lower + 1, count - 1), x - static_cast<float>(lower)};
}

inline float maskBlend(float from, float to, float fraction) noexcept
{
    return from + (to - from) * fraction;
}

// A plane's value at a scan position (across the columns) and a row position (across the rows): first
// between the rows of each column, then between the two columns.
inline float maskValueAt(const Mask& mask, const std::vector<float>& plane, float scanPosition,
                         float rowPosition) noexcept
{
    const auto column = maskTap(scanPosition, mask.columns);
    const auto row = maskTap(rowPosition, mask.rows);
    const auto a = maskBlend(mask.at(plane, column.lower, row.lower), mask.at(plane, column.lower, row.upper),
                             row.fraction);
    const auto b = maskBlend(mask.at(plane, column.upper, row.lower), mask.at(plane, column.upper, row.upper),
                             row.fraction);
    return maskBlend(a, b, column.fraction);
}
} // namespace ImageEngine
