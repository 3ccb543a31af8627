#pragma once

#include "dsp/SpectrumAnalyser.h"

#include <array>
#include <cstdint>

class EditorConnection;

// The recent input and output spectra that the displays draw. Each is analysed at most once per editor frame,
// however many displays ask for it, with the analyser's fast-rise, slow-fall ballistics.
class LiveSpectra
{
public:
    using Bands = std::array<float, SpectrumAnalyser::numBands>;

    explicit LiveSpectra(EditorConnection& plugin);

    // A new frame: the next request for a spectrum analyses the signal again.
    void nextFrame() noexcept { ++frame; }
    const Bands& input();
    const Bands& output();
    double bandFrequency(int band) const { return analyser.bandFrequency(band); }

    // The part of a plot to repaint when bands lowBand..highBand of a line drawn through every band (at x
    // xOfBand(band)) moved: the segments to their neighbours, the whole height, and room for the stroke.
    template <typename XOfBand>
    static juce::Rectangle<int> plotStrip(juce::Rectangle<float> plot, XOfBand&& xOfBand, int lowBand,
                                          int highBand)
    {
        constexpr float margin = 6.0f;
        const auto left = lowBand <= 0 ? plot.getX() : xOfBand(lowBand - 1);
        const auto right =
            highBand >= SpectrumAnalyser::numBands - 1 ? plot.getRight() : xOfBand(highBand + 1);
        return juce::Rectangle<float>(left - margin, plot.getY() - margin, right - left + 2.0f * margin,
                                      plot.getHeight() + 2.0f * margin)
            .getSmallestIntegerContainer();
    }
    // Analyses run so far, so tests can check that displays share them.
    int getAnalysisCount() const noexcept { return analyses; }

private:
    struct Spectrum
    {
        Bands bands{};
        std::uint64_t frame = 0; // analysed in; 0 for never
    };
    const Bands& analysed(Spectrum& spectrum, const AnalysisRing& ring);

    EditorConnection& plugin;
    SpectrumAnalyser analyser;
    Spectrum inputSpectrum;
    Spectrum outputSpectrum;
    std::uint64_t frame = 1;
    int analyses = 0;
};
