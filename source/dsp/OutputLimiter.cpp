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

    for (int j = 0; j < n; ++j)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(data[c][j]));
        if (std::isnan(peak))
            peak = 0.0f;

        const auto required = peak > ceiling ? ceiling / peak : 1.0f;
        requiredGain[static_cast<size_t>(windowPos)] = required;

        // Drop what left the window, then every queued gain that the new one undercuts.
        const auto capacity = windowLength;
        if (queueSize > 0 &&
            sampleCount - queueTime[static_cast<size_t>(queueHead)] >= static_cast<uint32_t>(capacity))
        {
            queueHead = queueHead + 1 == capacity ? 0 : queueHead + 1;
            --queueSize;
        }
        while (queueSize > 0)
        {
            const auto back = (queueHead + queueSize - 1) % capacity;
            if (queueGain[static_cast<size_t>(back)] < required)
                break;
            --queueSize;
        }
        const auto slot = static_cast<size_t>((queueHead + queueSize) % capacity);
        queueGain[slot] = required;
        queueTime[slot] = sampleCount;
        ++queueSize;
        ++sampleCount;
        const auto minimum = std::min(1.0f, queueGain[static_cast<size_t>(queueHead)]);
        quietRun = minimum < 1.0f ? 0 : std::min(quietRun + 1, windowLength);

        minimumSum += static_cast<double>(minimum) -
                      static_cast<double>(minimumHistory[static_cast<size_t>(windowPos)]);
        minimumHistory[static_cast<size_t>(windowPos)] = minimum;
        const auto average = static_cast<float>(minimumSum / static_cast<double>(windowLength));
        gain = std::min(gain + (1.0f - gain) * releaseCoefficient, average);

        for (int c = 0; c < channels; ++c)
        {
            auto& line = delayLines[static_cast<size_t>(c)];
            const auto delayed = line[static_cast<size_t>(delayPos)];
            line[static_cast<size_t>(delayPos)] = data[c][j];
            data[c][j] = juce::jlimit(-1.0f, 1.0f, delayed * gain);
        }

        windowPos = windowPos + 1 == windowLength ? 0 : windowPos + 1;
        delayPos = delayPos + 1 == lookahead ? 0 : delayPos + 1;
    }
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
