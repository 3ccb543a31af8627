#pragma once

#include <cstddef> // Grid.h relies on size_t being declared

#include "Grid.h"
#include "GridScratch.h"
#include "Settings.h"

namespace ImageEngine
{
// Rearranges the picture in one of the eight ways into out, reusing out's and the scratch's memory; out must
// not be the source. Reproducible from the seed alone.
void applyDistortion(const Grid& source, const Settings& settings, Grid& out, GridScratch& scratch);

// The same into a new grid.
Grid applyDistortion(const Grid& source, const Settings& settings);
} // namespace ImageEngine
