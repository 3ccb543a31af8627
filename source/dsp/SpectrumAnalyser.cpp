#include "SpectrumAnalyser.h"

#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
{
    for (int j = 0; j < numBands; ++j)
        bandFrequencies[static_cast<size_t>(j)] = 20.0 * std::pow(1000.0, static_cast<double>(j) / 159.0);
}

float SpectrumAnalyser::binLevel(int bin) const
{
    const auto magnitude = magnitudes[static_cast<size_t>(juce::jlimit(0, fftSize / 2, bin))];
    if (magnitude <= 0.0f)
        return floorDb;
    return std::max(floorDb, 20.0f * std::log10(magnitude * 4.0f / static_cast<float>(fftSize)));
}

void SpectrumAnalyser::analyse(const AnalysisRing& ring, std::array<float, numBands>& bands,
                               double sampleRate)
{
    if (sampleRate <= 0.0)
        sampleRate = 44100.0;

    auto* samples = fft.getTimeData();
    ring.readLatest(samples, fftSize);
    analysisWindow.multiplyWithWindowingTable(samples, static_cast<size_t>(fftSize));
    fft.forward();
    const auto* bins = fft.getBinData();
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot(bins[2 * k], bins[2 * k + 1]);

    const auto binsPerHz = static_cast<double>(fftSize) / sampleRate;
    for (int j = 0; j < numBands; ++j)
    {
        const auto lo = bandFrequencies[static_cast<size_t>(j)] * binsPerHz;
        const auto hi = bandFrequencies[static_cast<size_t>(std::min(j + 1, numBands - 1))] * binsPerHz;

        float level = floorDb;
        if (hi - lo < 1.0)
        {
            const auto middle = (lo + hi) * 0.5;
            const auto k0 = static_cast<int>(middle);
            const auto f = static_cast<float>(middle - k0);
            level = (1.0f - f) * binLevel(k0) + f * binLevel(k0 + 1);
        }
        else
        {
            for (auto k = static_cast<int>(std::ceil(lo)); k <= static_cast<int>(hi); ++k)
                level = std::max(level, binLevel(k));
        }

        level += 4.5f * static_cast<float>(std::log2(bandFrequencies[static_cast<size_t>(j)] / 1000.0));

        auto& band = bands[static_cast<size_t>(j)];
        band += (level - band) * (level > band ? 0.6f : 0.15f);
    }
}
