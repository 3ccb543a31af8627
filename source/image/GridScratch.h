#pragma once

#include "Grid.h"

#include <vector>

namespace ImageEngine
{
// Working memory a treatment or distortion needs besides its output. A caller that keeps one across
// rebuilds pays for the allocations once.
struct GridScratch
{
    Grid spare;
    std::vector<float> values;
    std::vector<int> order;
    std::vector<int> sources;
};
} // namespace ImageEngine
