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
