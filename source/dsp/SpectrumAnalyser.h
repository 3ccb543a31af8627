#pragma once

#include "AnalysisRing.h"
#include "RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// Editor-side analysis of an analysis ring into 160 smoothed logarithmic band levels (dB).
class SpectrumAnalyser
{
public:
    static constexpr int numBands = 160;
    static constexpr int fftSize = 4096;
    static constexpr float floorDb = -120.0f;

    SpectrumAnalyser();

    // Updates bands in place with fast-rise, slow-fall ballistics.
    void analyse(const AnalysisRing& ring, std::array<float, numBands>& bands, double sampleRate);

    double bandFrequency(int band) const { return bandFrequencies[static_cast<size_t>(band)]; }

private:
    float binLevel(int bin) const;

    // FFTW: the editor analyses every frame it shows, and JUCE's own transform cost several times as much.
    RealFft fft{12};
    juce::dsp::WindowingFunction<float> analysisWindow{static_cast<size_t>(fftSize),
                                                       juce::dsp::WindowingFunction<float>::hann, true};
    // Bin magnitudes 0..fftSize / 2.
    std::array<float, fftSize / 2 + 1> magnitudes{};
    std::array<double, numBands> bandFrequencies{};
};
