#pragma once

#include <cstdint>
#include <cstring>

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

// exp() for the "EQ" law: one of these per bin and channel every hop was most of the filter's cost with the
// library call, which does not vectorise. Cody-Waite reduction to |r| <= ln(2)/2 and a degree-7 minimax
// polynomial (Cephes' expf coefficients) stay within two units in the last place of the exact value, and
// give exactly 1 at 0. Valid for |x| <= exponentLimit; callers keep it there (a branch here would stop
// vectorisation). Inline so that the mask filter's loops for each instruction set compile it in place.
constexpr float exponentLimit = 87.0f;
inline float exponential(float x) noexcept
{
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693359375f;
    constexpr float ln2Low = -2.12194440e-4f;
    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer

    const auto n = (x * log2e + roundingShift) - roundingShift;
    const auto r = (x - n * ln2High) - n * ln2Low;

    auto p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * (r * r) + r + 1.0f;

    const auto bits = static_cast<uint32_t>(static_cast<int32_t>(n) + 127) << 23;
    float twoToN;
    std::memcpy(&twoToN, &bits, sizeof twoToN);
    return p * twoToN;
}

// The "EQ" exponent scale for a depth, held where exponential() is valid: with v in [0, 1] the exponent is
// at most half the scale; only a nonsense depth could push it further.
inline float boundedExponentScale(float depth) noexcept
{
    const auto scale = eqExponentScale(depth);
    constexpr auto limit = 2.0f * exponentLimit;
    return scale < -limit ? -limit : (scale > limit ? limit : scale);
}

// "EQ": -24 dB at v = 0, 0 dB at v = 0.5, +24 dB at v = 1 when depth is 1.
float eq(float value, float depth) noexcept;

// Mode 0 is "Gate", any other mode "EQ".
float forMode(int mode, float value, float depth) noexcept;

// gains[i] = forMode(mode, values[i], depth) for i < count. Separate arrays keep the loops vectorised.
void fill(int mode, float depth, const float* values, float* gains, int count) noexcept;
} // namespace MaskGain
