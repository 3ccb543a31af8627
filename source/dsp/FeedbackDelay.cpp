#include "FeedbackDelay.h"

#include <algorithm>
#include <cmath>

void FeedbackDelay::prepare(int maxDelaySamples)
{
    maximum = std::max(1, maxDelaySamples);
    size = maximum + 1;
    for (auto& line : lines)
        line.assign(static_cast<size_t>(size), 0.0f);
    reset();
}

void FeedbackDelay::reset() noexcept
{
    for (auto& line : lines)
        std::fill(line.begin(), line.end(), 0.0f);
    writeIndex.fill(0);
}

void FeedbackDelay::setDelay(float samples) noexcept
{
    const auto delay = std::clamp(samples, 1.0f, static_cast<float>(maximum));
    whole = static_cast<int>(std::floor(delay));
    fraction = delay - static_cast<float>(whole);
}

void FeedbackDelay::process(int channel, float* samples, int numSamples, float feedback, float mix) noexcept
{
    auto& line = lines[static_cast<size_t>(channel)];
    if (line.size() != static_cast<size_t>(size))
        return;
    auto* data = line.data();
    auto write = writeIndex[static_cast<size_t>(channel)];
    // Written `whole` and `whole + 1` samples ago.
    auto newer = write - whole;
    if (newer < 0)
        newer += size;
    auto older = newer - 1;
    if (older < 0)
        older += size;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto a = data[newer];
        const auto echo = a + fraction * (data[older] - a);
        data[write] = x + feedback * echo;
        samples[i] = x + mix * echo;
        write = write + 1 == size ? 0 : write + 1;
        newer = newer + 1 == size ? 0 : newer + 1;
        older = older + 1 == size ? 0 : older + 1;
    }
    writeIndex[static_cast<size_t>(channel)] = write;
}
