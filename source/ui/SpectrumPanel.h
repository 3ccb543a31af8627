#pragma once

#include "BackdropPanel.h"
#include "LiveSpectra.h"
#include "PillGroup.h"
#include "ShownValues.h"
#include "dsp/MaskFilter.h"
#include "dsp/SpectrumAnalyser.h"
#include "image/Mask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

class EditorConnection;

// The "VISUALIZER" section: the mask's gain curve under the scan position, the input and output spectra,
// or a scrolling spectrogram of the output, chosen by the "view" parameter.
class SpectrumPanel : public BackdropPanel
{
public:
    static constexpr int spectrogramWidth = 480;
    static constexpr int spectrogramHeight = SpectrumAnalyser::numBands;
    using Bands = std::array<float, SpectrumAnalyser::numBands>;

    SpectrumPanel(EditorConnection& plugin, LiveSpectra& spectra);

    void paintBackdrop(juce::Graphics& g) const override;
    void paintOverBackdrop(juce::Graphics& g) override;
    void resized() override;
    // Run by the editor's frame clock (no timer of its own): picks up what changed and repaints.
    void timerCallback();

    // Writes the output spectrum as the next picture column (low frequencies at the bottom).
    void pushSpectrogramColumn();
    void drawFrequencyLabels(juce::Graphics& g, bool horizontal) const;

    // The inferno colour map over -84 .. 0 dB.
    static juce::Colour spectrogramColour(float levelDb);

    // The spectrogram's frequency labels up its left side, spaced apart and clear of the plot.
    struct SideLabel
    {
        juce::Rectangle<float> area;
        juce::String text;
    };
    static constexpr float sideLabelWidth = 24.0f;
    static constexpr float sideLabelGap = 7.0f;     // between a label and the plot's edge
    static constexpr float sideLabelSpacing = 3.0f; // between neighbouring labels
    std::vector<SideLabel> sideFrequencyLabels() const;

    // The level (dB, not below -60) that the mask applies at each band frequency for one plane, as the
    // "EQ Curve" view draws it; 0 dB everywhere without a mask. The filter reads the mask only at its bins,
    // frameSize apart, and the curve shows that: between two bins it runs straight from one's gain to the
    // other's, so rows no bin reaches do not show.
    Bands maskCurveDb(const ImageEngine::Mask* mask, bool leftPlane, float scanPosition, int mode,
                      float depth, int frameSize = MaskFilter::standardSize) const;
    // Both planes' curves as the view draws them now: the published mask under the scan line, at the chosen
    // resolution.
    std::array<Bands, 2> currentCurves() const;

    // Axes of the views.
    float xForFrequency(double frequencyHz) const;
    float yForFrequency(double frequencyHz) const;
    float yForCurveLevel(float levelDb) const;
    float yForSpectrumLevel(float levelDb) const;

    // Where the names of the current view's lines go: in the title row, left of the view pills, since a
    // curve can reach any height of the plot. Empty for the spectrogram, which has one picture.
    juce::Rectangle<float> legendArea() const;

    int getSpectrogramColumn() const { return spectrogramColumn; }
    const juce::Image& getSpectrogramImage() const { return spectrogram; }
    juce::Rectangle<float> getPlotArea() const { return plotArea; }
    const Bands& getInputBands() const { return inputBands; }
    const Bands& getOutputBands() const { return outputBands; }
    double bandFrequency(int band) const { return spectra.bandFrequency(band); }
    PillGroup& getViewPills() { return viewPills; }
    // Repaints asked for by the frames, so tests can check that a still display costs nothing.
    int getRepaintRequests() const { return repaintRequests; }
    // The part of the display the last frame asked to repaint.
    const juce::RectangleList<int>& getLastRepaintArea() const { return lastRepaintArea; }

private:
    int currentView() const;
    double sampleRate() const;
    void drawEqCurve(juce::Graphics& g);
    void drawSpectra(juce::Graphics& g);
    void drawSpectrogram(juce::Graphics& g);
    // The name of a line a view draws, with a short stroke of its colour before it.
    struct LineName
    {
        const char* text;
        juce::Colour colour;
    };
    static std::vector<LineName> lineNames(int view);
    // Each name's place in the title row, right-aligned against the view pills.
    std::vector<juce::Rectangle<float>> lineNameAreas(int view) const;
    void drawLineNames(juce::Graphics& g, int view) const;
    // A line through bands first..last of these levels.
    juce::Path bandPath(const Bands& levels, bool curveAxis, std::pair<int, int> bands) const;
    // The bands to draw for what g's clip shows of the plot.
    std::pair<int, int> bandsShown(const juce::Graphics& g) const;
    float xOfBand(int band) const { return xForFrequency(spectra.bandFrequency(band)); }
    // The mask's curves for the left and right planes, as the EQ Curve view draws them now.

    EditorConnection& plugin;
    LiveSpectra& spectra;
    PillGroup viewPills;
    std::atomic<float>* viewValue = nullptr;
    std::atomic<float>* maskModeValue = nullptr;
    std::atomic<float>* depthValue = nullptr;
    std::atomic<float>* resolutionValue = nullptr;
    juce::Rectangle<float> plotArea;
    Bands inputBands{};
    Bands outputBands{};
    // The curves the last tick computed, which the EQ Curve view draws, so a repaint shows just what the
    // tick asked to repaint for (the scan may have moved since).
    std::array<Bands, 2> curves{};
    bool curvesTicked = false;
    // The two lines (curves, or input and output spectra) as last asked to be drawn.
    std::array<Bands, 2> requestedLines{};
    juce::Image spectrogram{juce::Image::ARGB, spectrogramWidth, spectrogramHeight, true};
    int spectrogramColumn = 0;
    int sameColumns = 0;
    int shownView = -1;
    ShownValues shown;
    int repaintRequests = 0;
    juce::RectangleList<int> lastRepaintArea;

    int backdropView = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpectrumPanel)
};
