#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImageEngine
{
constexpr int gridWidth = 160;
constexpr int gridHeight = 120;

// The picture as colour cells: three planes, row-major from the top, values in [0, 1].
struct Grid
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;

    // A width x height grid of zeros.
    static Grid blank(int w, int h)
    {
        Grid g;
        g.width = w;
        g.height = h;
        const auto n = static_cast<size_t>(w) * static_cast<size_t>(h);
        g.red.assign(n, 0.0f);
        g.green.assign(n, 0.0f);
        g.blue.assign(n, 0.0f);
        return g;
    }

    size_t index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
};
} // namespace ImageEngine
