#include "OutputLimiter.h"

#include "FullScale.h"

#include <cmath>

void OutputLimiter::prepare(double sampleRate)
{
    lookahead = std::max(1, static_cast<int>(std::round(sampleRate * 0.001)));
    const auto windowLength = static_cast<size_t>(lookahead + 1);
    const auto runLength = static_cast<size_t>(lookahead + chunkSize);
    for (auto& run : delayLines)
        run.assign(runLength, 0.0f);
    requiredGain.assign(runLength, 1.0f);
    for (auto& spans : spanMinima)
        spans.assign(runLength, 1.0f);
    minimumHistory.assign(windowLength + chunkSize, 1.0f);
    gains.assign(chunkSize, 1.0f);
    minimumSum = static_cast<double>(windowLength);
    gain = 1.0f;
    quietRun = lookahead + 1;
    releaseCoefficient = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(sampleRate)));
    ceiling = std::pow(10.0f, -0.015f);
}

void OutputLimiter::process(juce::AudioBuffer<float>& block) noexcept
{
    const int channels = std::min(block.getNumChannels(), 2);
    const int n = block.getNumSamples();
    if (channels == 0 || n == 0 || gains.empty())
        return;

    float* data[2] = {block.getWritePointer(0), channels > 1 ? block.getWritePointer(1) : nullptr};
    if (passesUntouched(data, channels, n))
    {
        delayOnly(data, channels, n);
        return;
    }
    for (int start = 0; start < n; start += chunkSize)
    {
        float* chunk[2] = {data[0] + start, channels > 1 ? data[1] + start : nullptr};
        limitChunk(chunk, channels, std::min(chunkSize, n - start));
    }
}

void OutputLimiter::limitChunk(float* const* data, int channels, int n) noexcept
{
    const auto windowLength = lookahead + 1;

    // NaN compares false, so it asks for no reduction: it counts as silence.
    auto* const required = requiredGain.data() + lookahead;
    const auto peakGain = [this](float peak) { return peak > ceiling ? ceiling / peak : 1.0f; };
    if (channels > 1)
        for (int j = 0; j < n; ++j)
            required[j] = peakGain(std::max(std::max(0.0f, std::abs(data[0][j])), std::abs(data[1][j])));
    else
        for (int j = 0; j < n; ++j)
            required[j] = peakGain(std::max(0.0f, std::abs(data[0][j])));

    const auto* const window = windowMinima(n);
    auto* const minima = minimumHistory.data() + windowLength;
    for (int j = 0; j < n; ++j)
        minima[j] = std::min(1.0f, window[j]);

    // The two running sums: the window's average of minima, and the gain that follows it down at once and
    // back up at the release rate. Both are serial, so they share one loop.
    const auto* const leaving = minimumHistory.data();
    auto* const gainOut = gains.data();
    auto sum = minimumSum;
    auto g = gain;
    for (int j = 0; j < n; ++j)
    {
        sum += static_cast<double>(minima[j]) - static_cast<double>(leaving[j]);
        const auto average = static_cast<float>(sum / static_cast<double>(windowLength));
        g = std::min(g + (1.0f - g) * releaseCoefficient, average);
        gainOut[j] = g;
    }
    minimumSum = sum;
    gain = g;

    int trailingQuiet = 0;
    while (trailingQuiet < n && !(minima[n - 1 - trailingQuiet] < 1.0f))
        ++trailingQuiet;
    quietRun = std::min(trailingQuiet == n ? quietRun + n : trailingQuiet, windowLength);

    for (int c = 0; c < channels; ++c)
    {
        const auto* const delayed = takeInput(c, data[c], n);
        for (int j = 0; j < n; ++j)
            data[c][j] = clampToFullScale(delayed[j] * gainOut[j]);
    }
    keepTails(channels, n);
}

const float* OutputLimiter::windowMinima(int n) noexcept
{
    // Minimum of each window of L + 1 required gains by growing spans: once entry i holds the minimum of the
    // s values from i (s a power of two, at most L + 1), two overlapping spans cover any window. No branches
    // on the data, unlike a monotonic queue, whose pops the branch predictor could not follow on loud noise.
    const auto windowLength = lookahead + 1;
    const auto runLength = lookahead + n;
    const float* from = requiredGain.data();
    int span = 1;
    for (int pass = 0; span * 2 <= windowLength; ++pass)
    {
        // Two doublings in one pass where the window allows: fewer trips through memory.
        auto* const to = spanMinima[static_cast<size_t>(pass % 2)].data();
        const auto factor = span * 4 <= windowLength ? 4 : 2;
        const auto valid = runLength - factor * span + 1;
        if (factor == 4)
            for (int i = 0; i < valid; ++i)
                to[i] = std::min(std::min(from[i], from[i + span]),
                                 std::min(from[i + 2 * span], from[i + 3 * span]));
        else
            for (int i = 0; i < valid; ++i)
                to[i] = std::min(from[i], from[i + span]);
        span *= factor;
        from = to;
    }

    auto* const result = gains.data(); // free until the gain loop, which reads the minima first
    const auto* const overlap = from + (windowLength - span);
    for (int j = 0; j < n; ++j)
        result[j] = std::min(from[j], overlap[j]);
    return result;
}

float* OutputLimiter::takeInput(int channel, const float* input, int n) noexcept
{
    auto* const run = delayLines[static_cast<size_t>(channel)].data();
    std::copy(input, input + n, run + lookahead);
    return run;
}

void OutputLimiter::keepTails(int channels, int n) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        auto* const run = delayLines[static_cast<size_t>(c)].data();
        std::copy(run + n, run + n + lookahead, run);
    }
    std::copy(requiredGain.begin() + n, requiredGain.begin() + n + lookahead, requiredGain.begin());
    std::copy(minimumHistory.begin() + n, minimumHistory.begin() + n + lookahead + 1, minimumHistory.begin());
}

bool OutputLimiter::passesUntouched(float* const* data, int channels, int n) const noexcept
{
    // At rest the gain is exactly 1 and the whole window asked for no reduction; if the block needs none
    // either, every sample of the full path would compute gain 1 and leave the delayed input as it was.
    const auto windowLength = lookahead + 1;
    if (gain != 1.0f || quietRun < windowLength ||
        static_cast<float>(minimumSum / static_cast<double>(windowLength)) < 1.0f)
        return false;
    for (int c = 0; c < channels; ++c)
        if (kernels.countAbove(data[c], ceiling, n) > 0)
            return false;
    return true;
}

void OutputLimiter::delayOnly(float* const* data, int channels, int n) noexcept
{
    for (int start = 0; start < n; start += chunkSize)
    {
        const auto count = std::min(chunkSize, n - start);
        for (int c = 0; c < channels; ++c)
        {
            const auto* const delayed = takeInput(c, data[c] + start, count);
            std::copy(delayed, delayed + count, data[c] + start);
        }
        keepTails(channels, count);
    }

    // The state the full path leaves after samples that need no reduction: windows of 1s, sum and gain kept.
    std::fill(requiredGain.begin(), requiredGain.begin() + lookahead, 1.0f);
    std::fill(minimumHistory.begin(), minimumHistory.begin() + lookahead + 1, 1.0f);
}
