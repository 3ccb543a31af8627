#pragma once

#include "dsp/SpectrumAnalyser.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

class EditorConnection;

// The recent input and output spectra that the displays draw. Each is analysed at most once per editor frame,
// however many displays ask for it, with the analyser's fast-rise, slow-fall ballistics.
class LiveSpectra
{
public:
    using Bands = std::array<float, SpectrumAnalyser::numBands>;

    explicit LiveSpectra(EditorConnection& plugin);

    // Spectra move every second frame (up to 15 times a second): quick enough to read, and half the analysing
    // and drawing. The ballistics span the frames in between, so levels rise and fall as fast per second.
    static constexpr int framesPerAnalysis = 2;

    // A new frame: when an analysis is due, the next request for a spectrum analyses the signal again.
    void nextFrame() noexcept { ++frame; }
    const Bands& input();
    const Bands& output();
    double bandFrequency(int band) const { return analyser.bandFrequency(band); }

    // The parts of a plot to repaint when bands lowBand..highBand of lines drawn through every band (at x
    // xOfBand(band)) moved: the segments to their neighbours, from the highest to the lowest point any line
    // had or has there (yRangeOfBand(band)), with room for the stroke; fills under the lines close at the
    // plot's edges, where the end bands are. In a few pieces across, so lines that moved a little everywhere
    // repaint a thin band.
    template <typename XOfBand, typename YRangeOfBand>
    static juce::RectangleList<int> plotStrips(juce::Rectangle<float> plot, XOfBand&& xOfBand,
                                               YRangeOfBand&& yRangeOfBand, int lowBand, int highBand)
    {
        constexpr float margin = 6.0f;
        constexpr int pieces = 4;
        constexpr int lastBand = SpectrumAnalyser::numBands - 1;
        juce::RectangleList<int> strips;
        const auto bandsPerPiece = std::max(1, (highBand - lowBand + pieces) / pieces);
        for (auto from = std::max(lowBand, 0); from <= std::min(highBand, lastBand); from += bandsPerPiece)
        {
            const auto to = std::min({from + bandsPerPiece - 1, highBand, lastBand});
            juce::Range<float> ys = yRangeOfBand(std::max(from - 1, 0));
            for (auto band = std::max(from - 1, 0) + 1; band <= std::min(to + 1, lastBand); ++band)
                ys = ys.getUnionWith(yRangeOfBand(band));
            const auto left = from <= 0 ? plot.getX() : xOfBand(from - 1);
            const auto right = to >= lastBand ? plot.getRight() : xOfBand(to + 1);
            strips.add(juce::Rectangle<float>::leftTopRightBottom(left - margin, ys.getStart() - margin,
                                                                  right + margin, ys.getEnd() + margin)
                           .getSmallestIntegerContainer());
        }
        return strips;
    }
    // The bands from which to draw the part of a line between x = left and x = right (a repaint's clip): far
    // enough past each side that the line's ends, the joins there and a fill's closing edges fall outside.
    template <typename XOfBand>
    static std::pair<int, int> bandsAcross(float left, float right, XOfBand&& xOfBand)
    {
        constexpr float reach = 8.0f;
        constexpr int lastBand = SpectrumAnalyser::numBands - 1;
        auto first = 0;
        while (first < lastBand && xOfBand(first + 1) <= left - reach)
            ++first;
        auto last = lastBand;
        while (last > first && xOfBand(last - 1) >= right + reach)
            --last;
        return {first, last};
    }
    // The range a line's point at a band spans between two frames, from levels through an axis.
    template <typename YOfLevel>
    static juce::Range<float> pointRange(float before, float now, YOfLevel&& yOfLevel)
    {
        const auto a = yOfLevel(before);
        const auto b = yOfLevel(now);
        return {std::min(a, b), std::max(a, b)};
    }
    // Analyses run so far, so tests can check that displays share them.
    int getAnalysisCount() const noexcept { return analyses; }

private:
    struct Spectrum
    {
        Bands bands{};
        std::uint64_t analysis = 0; // the analysis period it is from; 0 for never
    };
    const Bands& analysed(Spectrum& spectrum, const AnalysisRing& ring);

    EditorConnection& plugin;
    SpectrumAnalyser analyser;
    Spectrum inputSpectrum;
    Spectrum outputSpectrum;
    std::uint64_t frame = 1;
    int analyses = 0;
};
