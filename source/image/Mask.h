#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImageEngine
{
// Two gain planes, column-major with row 0 the lowest band, so one scan column is contiguous.
struct Mask
{
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<float> left;
    std::vector<float> right;

    float at(const std::vector<float>& plane, int column, int row) const
    {
        return plane[static_cast<size_t>(column) * static_cast<size_t>(rows) + static_cast<size_t>(row)];
    }
};
} // namespace ImageEngine
