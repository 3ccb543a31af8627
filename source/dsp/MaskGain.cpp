/*
 * Evaluates the two gain laws for a single value or a whole array, choosing the law before any
 * loop starts.
 */
#include "MaskGain.h"

namespace MaskGain
{

float eq(float value, float depth) noexcept
{
    const auto x = (value - 0.5f) * eqExponentScale(depth);
    // Clamps the exponent itself, so it stays in range even for a value outside [0, 1].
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

    const auto scale = boundedExponentScale(depth);
    for (int i = 0; i < count; ++i)
        gains[i] = exponential((values[i] - 0.5f) * scale);
}
} // namespace MaskGain
