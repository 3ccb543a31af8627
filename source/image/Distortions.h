#pragma once

#include <cstddef> // Grid.h relies on size_t being declared

#include "Grid.h"
#include "Settings.h"

namespace ImageEngine
{
// Rearranges the picture in one of the eight ways; reproducible from the seed alone.
Grid applyDistortion(const Grid& source, const Settings& settings);
} // namespace ImageEngine
