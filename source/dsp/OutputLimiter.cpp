#include "OutputLimiter.h"

#include <cmath>

void OutputLimiter::prepare(double sampleRate)
{
    lookahead = std::max(1, static_cast<int>(std::round(sampleRate * 0.001)));
    for (auto& line : delayLines)
        line.assign(static_cast<size_t>(lookahead), 0.0f);
    requiredGain.assign(static_cast<size_t>(lookahead + 1), 1.0f);
    minimumHistory.assign(static_cast<size_t>(lookahead + 1), 1.0f);
    windowPos = 0;
    delayPos = 0;
    minimumSum = static_cast<double>(lookahead + 1);
    gain = 1.0f;
    releaseCoefficient = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(sampleRate)));
    ceiling = std::pow(10.0f, -0.015f);
}

void OutputLimiter::process(juce::AudioBuffer<float>& block) noexcept
{
    const int channels = std::min(block.getNumChannels(), 2);
    const int n = block.getNumSamples();
    if (channels == 0 || requiredGain.empty())
        return;

    float* data[2] = {block.getWritePointer(0), channels > 1 ? block.getWritePointer(1) : nullptr};
    const auto windowLength = lookahead + 1;

    for (int j = 0; j < n; ++j)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(data[c][j]));
        if (std::isnan(peak))
            peak = 0.0f;

        requiredGain[static_cast<size_t>(windowPos)] = peak > ceiling ? ceiling / peak : 1.0f;

        float minimum = 1.0f;
        for (const auto g : requiredGain)
            minimum = std::min(minimum, g);

        minimumSum += static_cast<double>(minimum) - static_cast<double>(minimumHistory[static_cast<size_t>(windowPos)]);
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
