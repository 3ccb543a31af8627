#pragma once

#include "GridFixtures.h"
#include "image/Grid.h"
#include "image/Settings.h"

#include <cmath>

// Traceable grids, settings and cell checks shared by the distortion tests.
namespace DistortionFixtures
{
using GridFixtures::gridFrom;
using ImageEngine::Grid;
using ImageEngine::Settings;

inline constexpr int W = ImageEngine::gridWidth;
inline constexpr int H = ImageEngine::gridHeight;

// Red holds the column and green the row a cell came from, so moved cells can be traced back.
inline Grid positionGrid(int w = W, int h = H)
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            r = static_cast<float>(x) / 255.0f;
            g = static_cast<float>(y) / 255.0f;
            b = static_cast<float>((x * 3 + y * 5) % 256) / 255.0f;
        },
        w, h);
}

inline int code(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

inline int sourceColumn(const Grid& g, int x, int y)
{
    return code(g.red[g.index(x, y)]);
}

inline int sourceRow(const Grid& g, int x, int y)
{
    return code(g.green[g.index(x, y)]);
}

inline Settings withDistortion(int distortion, int seed = 1)
{
    Settings settings;
    settings.distortion = distortion;
    settings.dist_seed = seed;
    return settings;
}

inline bool sameCell(const Grid& a, int ax, int ay, const Grid& b, int bx, int by)
{
    const size_t i = a.index(ax, ay);
    const size_t j = b.index(bx, by);
    return a.red[i] == b.red[j] && a.green[i] == b.green[j] && a.blue[i] == b.blue[j];
}

inline int wrapped(int v, int m)
{
    return ((v % m) + m) % m;
}
} // namespace DistortionFixtures
