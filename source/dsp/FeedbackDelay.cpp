#include "FeedbackDelay.h"

#include <algorithm>
#include <cmath>
#include <new>

void FeedbackDelay::prepare(int maxDelaySamples, bool touchNow)
{
    maximum = std::max(1, maxDelaySamples);
    size = maximum + 1;
    for (auto& line : lines)
    {
        line.reset(static_cast<float*>(std::calloc(static_cast<size_t>(size), sizeof(float))));
        if (line == nullptr)
            throw std::bad_alloc();
        if (touchNow)
        {
            // One write a page; volatile, since the compiler knows the memory holds zeros already.
            constexpr int floatsPerPage = 4096 / static_cast<int>(sizeof(float));
            volatile float* const samples = line.get();
            for (int i = 0; i < size; i += floatsPerPage)
                samples[i] = 0.0f;
        }
    }
    writeIndex.fill(0);
}

void FeedbackDelay::reset() noexcept
{
    for (auto& line : lines)
        if (line != nullptr)
            std::fill(line.get(), line.get() + size, 0.0f);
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
    auto* const data = lines[static_cast<size_t>(channel)].get();
    if (data == nullptr)
        return;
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
