#pragma once

#include <array>
#include <cmath>
#include <utility>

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

// Where the displays draw their frequency grid lines, and what they write under them.
inline constexpr std::array<std::pair<double, const char*>, 8> gridLines{{{50.0, "50"},
                                                                          {100.0, "100"},
                                                                          {200.0, "200"},
                                                                          {500.0, "500"},
                                                                          {1000.0, "1k"},
                                                                          {2000.0, "2k"},
                                                                          {5000.0, "5k"},
                                                                          {10000.0, "10k"}}};
} // namespace LogFrequencyAxis
