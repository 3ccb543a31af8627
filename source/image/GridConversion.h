#pragma once

#include "Grid.h"
#include "Mask.h"

#include <juce_graphics/juce_graphics.h>

namespace ImageEngine
{
// Any decoded picture, stretched to the 160 x 120 raster over black; a null picture gives zeros.
Grid makeGrid(const juce::Image& picture);

// The grid's cells as an RGB image, one pixel a cell, in the bytes makeGrid read: makeGrid gives the grid
// back.
juce::Image makeCellsImage(const Grid& grid);

// Grid to gains, into out's memory: red and green drive the left plane, blue and green the right; flipped so
// row 0 is the bottom.
void makeMask(const Grid& grid, Mask& out);

// The same into a new mask.
Mask makeMask(const Grid& grid);
} // namespace ImageEngine
