#include "MaskGain.h"

#include <cstdint>
#include <cstring>

namespace MaskGain
{
namespace
{
// exp() for the "EQ" law: one of these per bin and channel every hop was most of the filter's cost with the
// library call, which does not vectorise. Cody-Waite reduction to |r| <= ln(2)/2 and a degree-7 minimax
// polynomial (Cephes' expf coefficients) stay within two units in the last place of the exact value, and
// give exactly 1 at 0. Valid for |x| <= 87; callers keep it there (a branch here would stop vectorisation).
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

constexpr float exponentLimit = 87.0f;

// With v in [0, 1] the exponent is at most half the scale; only a nonsense depth could push it further.
float boundedScale(float depth) noexcept
{
    const auto scale = eqExponentScale(depth);
    constexpr auto limit = 2.0f * exponentLimit;
    return scale < -limit ? -limit : (scale > limit ? limit : scale);
}
} // namespace

float eq(float value, float depth) noexcept
{
    const auto x = (value - 0.5f) * eqExponentScale(depth);
    return exponential(x < -exponentLimit ? -exponentLimit : (x > exponentLimit ? exponentLimit : x));
}

float forMode(int mode, float value, float depth) noexcept
{
    return mode == gateMode ? gate(value, depth) : eq(value, depth);
}

void fill(int mode, float depth, const float* values, float* gains, int count) noexcept
{
    if (mode == gateMode)
    {
        for (int i = 0; i < count; ++i)
            gains[i] = gate(values[i], depth);
        return;
    }

    const auto scale = boundedScale(depth);
    for (int i = 0; i < count; ++i)
        gains[i] = exponential((values[i] - 0.5f) * scale);
}
} // namespace MaskGain
