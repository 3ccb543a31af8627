#pragma once

#include <algorithm>

// x held to [-1, 1] exactly as juce::jlimit(-1.0f, 1.0f, x) holds it (NaN and -0 pass through), written as a
// max and a min so that loops over samples vectorise to two instructions instead of compares and masks.
inline float clampToFullScale(float x) noexcept
{
    return std::min(std::max(x, -1.0f), 1.0f);
}
