#pragma once

#include <cmath>

// The displays' frequency axis: 20 Hz to 20 kHz, three decades on a log scale.
namespace LogFrequencyAxis
{
constexpr double lowestHz = 20.0;
constexpr double highestHz = 20000.0;
constexpr double span = highestHz / lowestHz;

// 0 at the lowest frequency, 1 at the highest.
inline double proportionOf(double frequencyHz)
{
    return std::log(frequencyHz / lowestHz) / std::log(span);
}

inline double frequencyAt(double proportion)
{
    return lowestHz * std::pow(span, proportion);
}
} // namespace LogFrequencyAxis
