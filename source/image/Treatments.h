#pragma once

#include <cstddef> // Grid.h relies on size_t being declared

#include "Grid.h"
#include "Settings.h"

namespace ImageEngine
{
// Re-renders the picture in one of the seven looks; reads only the source, returns a new grid.
Grid applyTreatment(const Grid& source, const Settings& settings);
} // namespace ImageEngine
