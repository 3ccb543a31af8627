/*
 * Builds single-colour grids and settings that select one treatment, and checks a treated grid
 * against a rule that gives the expected colour for each x and y. The helpers keep no state
 * between calls.
 */
#pragma once

#include "image/Grid.h"
#include "image/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Grids, settings and checks shared by the treatment tests.
namespace TreatmentFixtures
{
using ImageEngine::Grid;
using ImageEngine::Settings;

inline Grid uniformGrid(float r, float g, float b, int w = ImageEngine::gridWidth,
                        int h = ImageEngine::gridHeight)
{
    Grid grid = Grid::blank(w, h);
    // Refilling each plane at the size blank gave it keeps the planes in step with the grid's
    // width and height.
    grid.red.assign(grid.red.size(), r);
    grid.green.assign(grid.green.size(), g);
    grid.blue.assign(grid.blue.size(), b);
    return grid;
}

inline Settings withTreatment(int treatment)
{
    // Only the treatment is set; the other settings keep their defaults until the test changes
    // them.
    Settings settings;
    settings.treatment = treatment;
    return settings;
}

inline bool isLit(const Grid& g, int x, int y)
{
    // One plane above zero is enough, so only a cell with no positive plane counts as unlit.
    const size_t i = g.index(x, y);
    return g.red[i] > 0.0f || g.green[i] > 0.0f || g.blue[i] > 0.0f;
}

// Compares every cell with an expected colour, reporting the first mismatch.
inline ::testing::AssertionResult
matchesEverywhere(const Grid& g, const std::function<void(int, int, float&, float&, float&)>& expected,
                  float tolerance = 1.0e-6f)
{
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
        {
            float r = 0.0f, gg = 0.0f, b = 0.0f;
            // The rule writes through the references, and a plane it leaves alone is expected to
            // be 0.
            expected(x, y, r, gg, b);
            const size_t i = g.index(x, y);
            if (std::fabs(g.red[i] - r) > tolerance || std::fabs(g.green[i] - gg) > tolerance ||
                std::fabs(g.blue[i] - b) > tolerance)
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") is (" << g.red[i] << ", " << g.green[i] << ", "
                       << g.blue[i] << "), expected (" << r << ", " << gg << ", " << b << ")";
        }
    return ::testing::AssertionSuccess();
}
} // namespace TreatmentFixtures
