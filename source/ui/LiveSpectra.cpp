/*
 * Hands out the input and output spectra, running the analyser on a tap's ring only when that
 * spectrum's stored period differs from the current one.
 */
#include "LiveSpectra.h"

#include "core/EditorConnection.h"

LiveSpectra::LiveSpectra(EditorConnection& owner) : plugin(owner)
{
    inputSpectrum.bands.fill(SpectrumAnalyser::floorDb);
    outputSpectrum.bands.fill(SpectrumAnalyser::floorDb);
}

const LiveSpectra::Bands& LiveSpectra::input()
{
    return analysed(inputSpectrum, plugin.editorFeed().inputTap);
}

const LiveSpectra::Bands& LiveSpectra::output()
{
    return analysed(outputSpectrum, plugin.editorFeed().outputTap);
}

const LiveSpectra::Bands& LiveSpectra::analysed(Spectrum& spectrum, const AnalysisRing& ring)
{
    // Frame 1 gives period 1, frames 2 and 3 give 2. It is never 0, so a new spectrum is analysed
    // at its first request.
    if (const auto period = frame / framesPerAnalysis + 1; spectrum.analysis != period)
    {
        const auto rate = plugin.currentSampleRate();
        analyser.analyse(ring, spectrum.bands, rate > 0.0 ? rate : 44100.0, framesPerAnalysis);
        spectrum.analysis = period;
        ++analyses;
    }
    return spectrum.bands;
}
