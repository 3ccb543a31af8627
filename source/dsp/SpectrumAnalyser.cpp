/*
 * Turns the newest 4096 samples of a ring into display levels for bands spaced evenly in pitch.
 * Each analysis windows and transforms them, keeps the squared bin magnitudes in powers, reads one
 * level per band from these and moves the caller's level part of the way there. The smoothing
 * state is the caller's array, so it has to be passed in again each time; fft and powers are
 * overwritten by each analysis.
 */
#include "SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
// The share of the way to a new level one analysis moves a band, up and down.
constexpr float riseShare = 0.6f;
constexpr float fallShare = 0.15f;
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    // The exponent runs from 0 to 1, so band 0 lies at 20 Hz and band 159 at 20 kHz.
    for (int j = 0; j < numBands; ++j)
        bandFrequencies[static_cast<size_t>(j)] = 20.0 * std::pow(1000.0, static_cast<double>(j) / 159.0);
}

float SpectrumAnalyser::powerLevel(float power) const
{
    constexpr auto scale = 16.0f / (static_cast<float>(fftSize) * static_cast<float>(fftSize));
    if (power <= 0.0f)
        return floorDb;
    return std::max(floorDb, 10.0f * std::log10(power * scale));
}

float SpectrumAnalyser::binLevel(int bin) const
{
    return powerLevel(powers[static_cast<size_t>(juce::jlimit(0, fftSize / 2, bin))]);
}

void SpectrumAnalyser::analyse(const AnalysisRing& ring, std::array<float, numBands>& bands,
                               double sampleRate, int ballisticSteps)
{
    if (sampleRate <= 0.0)
        sampleRate = 44100.0;
    // Two steps at 0.6 leave 0.4 * 0.4 = 0.16 of the distance, so rise becomes 0.84.
    const auto steps = static_cast<float>(std::max(1, ballisticSteps));
    const auto rise = 1.0f - std::pow(1.0f - riseShare, steps);
    const auto fall = 1.0f - std::pow(1.0f - fallShare, steps);

    auto* samples = fft.getTimeData();
    ring.readLatest(samples, fftSize);
    analysisWindow.multiplyWithWindowingTable(samples, static_cast<size_t>(fftSize));
    fft.forward();
    const auto* bins = fft.getBinData();
    for (size_t k = 0; k < powers.size(); ++k)
        powers[k] = bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1];

    const auto binsPerHz = static_cast<double>(fftSize) / sampleRate;
    for (int j = 0; j < numBands; ++j)
    {
        const auto lo = bandFrequencies[static_cast<size_t>(j)] * binsPerHz;
        const auto hi = bandFrequencies[static_cast<size_t>(std::min(j + 1, numBands - 1))] * binsPerHz;

        float level = floorDb;
        // Low bands are narrower than a bin and may contain none, so they blend the two nearest in
        // dB. The last band has hi equal to lo and also comes here.
        if (hi - lo < 1.0)
        {
            const auto middle = (lo + hi) * 0.5;
            const auto k0 = static_cast<int>(middle);
            const auto f = static_cast<float>(middle - k0);
            level = (1.0f - f) * binLevel(k0) + f * binLevel(k0 + 1);
        }
        else
        {
            auto power = 0.0f;
            for (auto k = static_cast<int>(std::ceil(lo)); k <= static_cast<int>(hi); ++k)
                power = std::max(power, powers[static_cast<size_t>(juce::jlimit(0, fftSize / 2, k))]);
            level = powerLevel(power);
        }

        // Tilts by 4.5 dB per octave around 1 kHz, after the floor: silence at 20 Hz aims for
        // about -145 dB.
        level += 4.5f * static_cast<float>(std::log2(bandFrequencies[static_cast<size_t>(j)] / 1000.0));

        auto& band = bands[static_cast<size_t>(j)];
        band += (level - band) * (level > band ? rise : fall);
    }
}
