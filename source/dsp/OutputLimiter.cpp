#include "OutputLimiter.h"

#include <cmath>

void OutputLimiter::prepare(double sampleRate)
{
    lookahead = std::max(1, static_cast<int>(std::round(sampleRate * 0.001)));
    for (auto& line : delayLines)
        line.assign(static_cast<size_t>(lookahead), 0.0f);
    requiredGain.assign(static_cast<size_t>(lookahead + 1), 1.0f);
    minimumHistory.assign(static_cast<size_t>(lookahead + 1), 1.0f);
    queueGain.assign(static_cast<size_t>(lookahead + 1), 1.0f);
    queueTime.assign(static_cast<size_t>(lookahead + 1), 0);
    queueHead = 0;
    queueSize = 0;
    sampleCount = 0;
    windowPos = 0;
    delayPos = 0;
    minimumSum = static_cast<double>(lookahead + 1);
    gain = 1.0f;
    quietRun = lookahead + 1;
    releaseCoefficient = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(sampleRate)));
    ceiling = std::pow(10.0f, -0.015f);
}

void OutputLimiter::process(juce::AudioBuffer<float>& block) noexcept
{
    const int channels = std::min(block.getNumChannels(), 2);
    const int n = block.getNumSamples();
    if (channels == 0 || n == 0 || requiredGain.empty())
        return;

    float* data[2] = {block.getWritePointer(0), channels > 1 ? block.getWritePointer(1) : nullptr};
    const auto windowLength = lookahead + 1;
    if (passesUntouched(data, channels, n))
    {
        delayOnly(data, channels, n);
        return;
    }

    // Queue positions stay below twice the capacity, so one subtraction wraps them (a modulo per sample
    // was a fifth of this loop's cost).
    const auto wrap = [windowLength](int position)
    { return position >= windowLength ? position - windowLength : position; };

    // The state lives in locals for the loop: written back through members, every sample store could alias
    // the audio and the compiler would reload it, which put a store and a load into each dependency chain.
    auto* const required = requiredGain.data();
    auto* const history = minimumHistory.data();
    auto* const queuedGain = queueGain.data();
    auto* const queuedTime = queueTime.data();
    float* const lines[2] = {delayLines[0].data(), delayLines[1].data()};
    auto head = queueHead;
    auto size = queueSize;
    auto count = sampleCount;
    auto window = windowPos;
    auto delay = delayPos;
    auto quiet = quietRun;
    auto sum = minimumSum;
    auto g = gain;

    for (int j = 0; j < n; ++j)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(data[c][j]));
        if (std::isnan(peak))
            peak = 0.0f;

        const auto wanted = peak > ceiling ? ceiling / peak : 1.0f;
        required[window] = wanted;

        // Drop what left the window, then every queued gain that the new one undercuts.
        if (size > 0 && count - queuedTime[head] >= static_cast<uint32_t>(windowLength))
        {
            head = head + 1 == windowLength ? 0 : head + 1;
            --size;
        }
        while (size > 0 && !(queuedGain[wrap(head + size - 1)] < wanted))
            --size;
        const auto slot = wrap(head + size);
        queuedGain[slot] = wanted;
        queuedTime[slot] = count;
        ++size;
        ++count;
        const auto minimum = std::min(1.0f, queuedGain[head]);
        quiet = minimum < 1.0f ? 0 : std::min(quiet + 1, windowLength);

        sum += static_cast<double>(minimum) - static_cast<double>(history[window]);
        history[window] = minimum;
        const auto average = static_cast<float>(sum / static_cast<double>(windowLength));
        g = std::min(g + (1.0f - g) * releaseCoefficient, average);

        for (int c = 0; c < channels; ++c)
        {
            const auto delayed = lines[c][delay];
            lines[c][delay] = data[c][j];
            data[c][j] = juce::jlimit(-1.0f, 1.0f, delayed * g);
        }

        window = window + 1 == windowLength ? 0 : window + 1;
        delay = delay + 1 == lookahead ? 0 : delay + 1;
    }

    queueHead = head;
    queueSize = size;
    sampleCount = count;
    windowPos = window;
    delayPos = delay;
    quietRun = quiet;
    minimumSum = sum;
    gain = g;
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
    {
        auto peak = 0.0f;
        for (int j = 0; j < n; ++j)
            peak = std::max(peak, std::abs(data[c][j]));
        // NaN compares false, as on the full path, where it counts as silence.
        if (peak > ceiling)
            return false;
    }
    return true;
}

void OutputLimiter::delayOnly(float* const* data, int channels, int n) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        auto& line = delayLines[static_cast<size_t>(c)];
        auto pos = delayPos;
        for (int j = 0; j < n; ++j)
        {
            const auto delayed = line[static_cast<size_t>(pos)];
            line[static_cast<size_t>(pos)] = data[c][j];
            data[c][j] = delayed;
            pos = pos + 1 == lookahead ? 0 : pos + 1;
        }
    }

    // The state the full path leaves after a block of no reduction: one queued gain of 1, a window of 1s.
    const auto windowLength = lookahead + 1;
    std::fill(requiredGain.begin(), requiredGain.end(), 1.0f);
    std::fill(minimumHistory.begin(), minimumHistory.end(), 1.0f);
    sampleCount += static_cast<uint32_t>(n);
    queueHead = 0;
    queueSize = 1;
    queueGain[0] = 1.0f;
    queueTime[0] = sampleCount - 1;
    windowPos = (windowPos + n) % windowLength;
    delayPos = (delayPos + n) % lookahead;
}
