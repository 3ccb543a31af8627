/*
 * Delays each channel through its own ring buffer, with a write position kept between calls and a
 * read position derived from it. Call prepare before process, which otherwise leaves the samples
 * untouched.
 */
#include "IntegerDelay.h"

#include <algorithm>

void IntegerDelay::prepare(int maxDelaySamples)
{
    maximum = std::max(0, maxDelaySamples);
    // One slot more than the maximum, so the longest delay does not read the slot just written.
    for (auto& line : lines)
        line.assign(static_cast<size_t>(maximum) + 1, 0.0f);
    delay = std::min(delay, maximum);
    reset();
}

void IntegerDelay::reset() noexcept
{
    for (auto& line : lines)
        std::fill(line.begin(), line.end(), 0.0f);
    writeIndex.fill(0);
}

void IntegerDelay::setDelay(int samples) noexcept
{
    delay = std::clamp(samples, 0, maximum);
}

void IntegerDelay::process(int channel, float* samples, int numSamples) noexcept
{
    auto& line = lines[static_cast<size_t>(channel)];
    if (line.empty())
        return;
    const auto size = static_cast<int>(line.size());
    auto write = writeIndex[static_cast<size_t>(channel)];
    auto read = write - delay;
    if (read < 0)
        read += size;
    for (int i = 0; i < numSamples; ++i)
    {
        // Stored before the read, so a delay of 0 returns the input itself.
        line[static_cast<size_t>(write)] = samples[i];
        samples[i] = line[static_cast<size_t>(read)];
        write = write + 1 == size ? 0 : write + 1;
        read = read + 1 == size ? 0 : read + 1;
    }
    writeIndex[static_cast<size_t>(channel)] = write;
}
