/*
 * Maps a frequency to its log-scaled fraction of the row span.
 */
#include "MaskRowAxis.h"

#include <algorithm>
#include <cmath>

MaskRowAxis::MaskRowAxis(double sampleRate) noexcept
    : logSpan(std::log(std::min(0.49 * sampleRate, highestHz) / lowestHz))
{
}

double MaskRowAxis::positionOf(double frequencyHz) const noexcept
{
    // Negated so that NaN also returns 0.
    if (!(frequencyHz > lowestHz))
        return 0.0;
    return logSpan > 0.0 ? std::clamp(std::log(frequencyHz / lowestHz) / logSpan, 0.0, 1.0) : 1.0;
}
