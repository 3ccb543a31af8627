#pragma once

// The two laws that turn a mask value v in [0, 1] into a bin gain, shared by the mask filter and the
// editor's gain-curve view so both show and apply the same numbers.
namespace MaskGain
{
enum Mode : int
{
    gateMode,
    eqMode
};
constexpr double eqRangeDb = 24.0; // "EQ" swing either side of 0 dB at full depth

// "Gate": g = 1 + depth * (v^2 - 1); v acts squared, so mid-grey gives 0.25 at full depth.
inline float gate(float value, float depth) noexcept
{
    return 1.0f + depth * (value * value - 1.0f);
}

// "EQ" is 10^(dB / 20) with dB = (v - 0.5) * 2 * 24 * depth. Written as exp((v - 0.5) * k) with
// k = depth * 2 * 24 * ln(10) / 20, it costs one exponential and no pow(); this returns k.
inline float eqExponentScale(float depth) noexcept
{
    constexpr double ln10 = 2.302585092994045684;
    constexpr auto nepersPerUnit = static_cast<float>(2.0 * eqRangeDb * ln10 / 20.0);
    return depth * nepersPerUnit;
}

// "EQ": -24 dB at v = 0, 0 dB at v = 0.5, +24 dB at v = 1 when depth is 1.
float eq(float value, float depth) noexcept;

// Mode 0 is "Gate", any other mode "EQ".
float forMode(int mode, float value, float depth) noexcept;

// gains[i] = forMode(mode, values[i], depth) for i < count. Separate arrays keep the loops vectorised.
void fill(int mode, float depth, const float* values, float* gains, int count) noexcept;
} // namespace MaskGain
