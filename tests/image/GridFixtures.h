/*
 * Builds grids from a per-cell function and compares them exactly. gridFrom is the base that
 * patternGrid and other tests fill through, while sameGrid and isBlack inspect results without any
 * tolerance.
 */
#pragma once

#include "image/Grid.h"

#include <gtest/gtest.h>

#include <functional>

// Small grids shared by the treatment and distortion tests.
namespace GridFixtures
{
using CellFill = std::function<void(int, int, float&, float&, float&)>;

// The callback gets references into the blank grid's planes, so a channel it leaves alone keeps
// the blank value.
inline ImageEngine::Grid gridFrom(const CellFill& fill, int w = ImageEngine::gridWidth,
                                  int h = ImageEngine::gridHeight)
{
    auto grid = ImageEngine::Grid::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = grid.index(x, y);
            fill(x, y, grid.red[i], grid.green[i], grid.blue[i]);
        }
    return grid;
}

// A busy picture with every plane different, so nothing passes by accident.
inline ImageEngine::Grid patternGrid()
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            // Each value is a whole number of 255ths, for example x 10, y 20 gives red 130 / 255,
            // so it suits 8-bit round trips.
            r = static_cast<float>((x * 7 + y * 3) % 256) / 255.0f;
            g = static_cast<float>((x * x + y * 11) % 256) / 255.0f;
            b = static_cast<float>((x * y * 5 + 11) % 256) / 255.0f;
        });
}

inline ::testing::AssertionResult sameGrid(const ImageEngine::Grid& a, const ImageEngine::Grid& b)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ";
    // Reports only the first differing index; divide by the width for the row and take the
    // remainder for the column.
    for (size_t i = 0; i < a.red.size(); ++i)
        if (a.red[i] != b.red[i] || a.green[i] != b.green[i] || a.blue[i] != b.blue[i])
            return ::testing::AssertionFailure() << "first difference at cell " << i;
    return ::testing::AssertionSuccess();
}

inline bool isBlack(const ImageEngine::Grid& g, int x, int y)
{
    const size_t i = g.index(x, y);
    return g.red[i] == 0.0f && g.green[i] == 0.0f && g.blue[i] == 0.0f;
}
} // namespace GridFixtures
