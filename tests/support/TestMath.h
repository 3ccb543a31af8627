#pragma once

// Constants for test signals, for tests that do not see JUCE's.
namespace TestMath
{
inline constexpr double pi = 3.14159265358979323846;
} // namespace TestMath
