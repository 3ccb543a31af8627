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

    // Updates bands in place with fast-rise, slow-fall ballistics, moving them as far as that many analyses
    // of the same signal in a row would (for a caller that analyses less often).
    void analyse(const AnalysisRing& ring, std::array<float, numBands>& bands, double sampleRate,
                 int ballisticSteps = 1);

    double bandFrequency(int band) const { return bandFrequencies[static_cast<size_t>(band)]; }

private:
    float binLevel(int bin) const;
    float powerLevel(float power) const;

    // FFTW: the editor analyses every frame it shows, and JUCE's own transform cost several times as much.
    RealFft fft{12};
    juce::dsp::WindowingFunction<float> analysisWindow{static_cast<size_t>(fftSize),
                                                       juce::dsp::WindowingFunction<float>::hann, true};
    // Bin powers (squared magnitudes) 0..fftSize / 2: a band takes its loudest bin's power and one logarithm.
    std::array<float, fftSize / 2 + 1> powers{};
    std::array<double, numBands> bandFrequencies{};
};
