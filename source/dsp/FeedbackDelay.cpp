#include "FeedbackDelay.h"

#include <algorithm>
#include <cmath>

void FeedbackDelay::prepare(int maxDelaySamples)
{
    maximum = std::max(1, maxDelaySamples);
    size = maximum + 1;
    // assign() leaves the lines silent already; reset() would clear megabytes a second time.
    for (auto& line : lines)
        line.assign(static_cast<size_t>(size), 0.0f);
    writeIndex.fill(0);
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

namespace
{
// The caller guarantees that the four ranges do not overlap.
void echoRun(float* __restrict samples, float* __restrict written, const float* __restrict recent,
             const float* __restrict earlier, int count, float fraction, float feedback, float mix) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto x = samples[k];
        const auto echo = recent[k] + fraction * (earlier[k] - recent[k]);
        written[k] = x + feedback * echo;
        samples[k] = x + mix * echo;
    }
}
} // namespace

void FeedbackDelay::process(int channel, float* samples, int numSamples, float feedback, float mix) noexcept
{
    auto& line = lines[static_cast<size_t>(channel)];
    if (line.size() != static_cast<size_t>(size))
        return;
    auto* const data = line.data();
    auto write = writeIndex[static_cast<size_t>(channel)];
    // Written `whole` and `whole + 1` samples ago.
    auto newer = write - whole;
    if (newer < 0)
        newer += size;
    auto older = newer - 1;
    if (older < 0)
        older += size;

    for (int i = 0; i < numSamples;)
    {
        // A run in which no position wraps. Where what it writes and what it reads do not overlap (the
        // delay is at least the run and not within the run of the maximum) the loop vectorises.
        const auto run = std::min({numSamples - i, size - write, size - newer, size - older});
        const auto apart = [run, write](int read) { return read + run <= write || read >= write + run; };
        if (apart(newer) && apart(older))
            echoRun(samples + i, data + write, data + newer, data + older, run, fraction, feedback, mix);
        else
            for (int k = 0; k < run; ++k)
            {
                // Read before the write, which may land on the older of the two.
                const float recent = data[newer + k];
                const float earlier = data[older + k];
                echoRun(samples + i + k, data + write + k, &recent, &earlier, 1, fraction, feedback, mix);
            }
        i += run;
        write = write + run == size ? 0 : write + run;
        newer = newer + run == size ? 0 : newer + run;
        older = older + run == size ? 0 : older + run;
    }
    writeIndex[static_cast<size_t>(channel)] = write;
}
