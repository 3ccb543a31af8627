/*
 * Turns a sample index into a wrapped scan position or an unwrapped cycle count, and a count back
 * into a sample, from beats when synced and from rate otherwise.
 */
#include "ScanClock.h"

#include <cmath>

float ScanClock::positionAt(int32_t sampleIndex) const noexcept
{
    const auto t = static_cast<double>(sampleIndex) - frameCentre;
    const auto raw = synced ? (t * beatsPerSample + ppq) / lengthBeats : t * rateHz / sampleRate + phase;
    // Rounding down, not towards zero, keeps f at or above 0 before the start: raw -0.25 gives
    // 0.75.
    const auto f = raw - std::floor(raw);

    double p = f;
    if (direction == reverse)
        p = 1.0 - f;
    else if (direction == pingPong)
        p = f < 0.5 ? 2.0 * f : 2.0 - 2.0 * f;
    return static_cast<float>(p);
}

double ScanClock::cyclesAt(int32_t sampleIndex) const noexcept
{
    const auto t = static_cast<double>(sampleIndex) - frameCentre;
    return synced ? (t * beatsPerSample + ppq) / lengthBeats : cycle + phase + t * rateHz / sampleRate;
}

double ScanClock::sampleAtCycles(double cycles) const noexcept
{
    // Solves cyclesAt for the index, so beatsPerSample (synced) or rateHz (free running) must not
    // be zero.
    const auto t = synced ? (cycles * lengthBeats - ppq) / beatsPerSample
                          : (cycles - cycle - phase) * sampleRate / rateHz;
    return t + frameCentre;
}

double ScanClock::advancePhase(double phase, int numSamples, double rateHz, double sampleRate) noexcept
{
    const auto next = phase + static_cast<double>(numSamples) * rateHz / sampleRate;
    return next - std::floor(next);
}
