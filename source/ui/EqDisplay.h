#pragma once

#include "BackdropPanel.h"
#include "LiveSpectra.h"
#include "ShownValues.h"
#include "dsp/SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

class EditorConnection;

// The EQ graph: output spectrum, the summed response of the three nodes and one draggable handle per node.
// Works only through the processor's parameters, so the host, the knobs and the graph stay in step.
class EqDisplay : public BackdropPanel
{
public:
    static constexpr int numNodes = 3;

    EqDisplay(EditorConnection& plugin, LiveSpectra& spectra);

    void resized() override;
    void paintBackdrop(juce::Graphics& g) const override;
    void paintOverBackdrop(juce::Graphics& g) override;
    // Run by the editor's frame clock (no timer of its own): picks up what changed and repaints.
    void timerCallback();

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // The node whose handle is nearest the point within 15 pixels (the selected one counts 2 pixels
    // nearer), or -1.
    int hitTestNode(juce::Point<float> point) const;

    // Sets a parameter in its own units and tells the host.
    void setNodeParameter(const juce::String& parameterId, float value);

    int getSelectedNode() const { return selectedNode; }
    // Changes the selection without calling onNodeSelected (the caller decides).
    void setSelectedNode(int node);
    int getDragNode() const { return dragNode; }
    juce::Rectangle<float> getPlotArea() const { return plotArea; }
    const std::array<float, SpectrumAnalyser::numBands>& getOutputBands() const { return outputBands; }

    // The graph's mapping, as drawn and as the mouse reads it.
    float xForFrequency(double frequencyHz) const;
    float yForGain(double gainDb) const;
    float yForSpectrumLevel(float levelDb) const;
    // Where the "+12", "0" and "-12" labels are drawn: right of the plot, on the level of their lines.
    juce::Rectangle<float> gainLabelArea(int gainDb) const;
    juce::Point<float> handleCentre(int node) const;

    // What the graph shows while a handle is dragged; empty otherwise.
    juce::String getReadoutText() const;

    // Summed level of the three nodes at a frequency, from the live parameters (dB).
    double responseDb(double frequencyHz) const;

    // Repaints asked for by the frames, so tests can check that a still display costs nothing.
    int getRepaintRequests() const { return repaintRequests; }
    // The part of the display the last frame asked to repaint.
    const juce::RectangleList<int>& getLastRepaintArea() const { return lastRepaintArea; }

    // Called whenever the mouse changes the selected node.
    std::function<void()> onNodeSelected;

private:
    // The response curve's fill down to 0 dB and its stroked line, made again only when a node or the plot
    // changed: a moving spectrum repaints often, the curve over it seldom changes.
    struct ResponseShapes
    {
        juce::Path area;
        juce::Path outline;
    };
    const ResponseShapes& responseCurve();
    float xOfBand(int band) const { return xForFrequency(spectra.bandFrequency(band)); }
    int nodeMode(int node) const;
    double sampleRate() const;
    void selectNode(int node);
    void setWithGesture(const juce::String& parameterId, float value);
    juce::RangedAudioParameter* parameter(const juce::String& parameterId) const;

    EditorConnection& plugin;
    LiveSpectra& spectra;
    std::array<float, SpectrumAnalyser::numBands> outputBands{};
    std::array<std::atomic<float>*, numNodes> frequencyValues{};
    std::array<std::atomic<float>*, numNodes> qValues{};
    std::array<std::atomic<float>*, numNodes> gainValues{};
    std::array<std::atomic<float>*, numNodes> modeValues{};
    juce::Rectangle<float> plotArea;
    int selectedNode = 0;
    int dragNode = -1;
    ShownValues shown;
    int repaintRequests = 0;
    juce::RectangleList<int> lastRepaintArea;
    // The spectrum as last asked to be drawn.
    std::array<float, SpectrumAnalyser::numBands> requestedBands{};
    ResponseShapes response;
    std::vector<double> responseMadeFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqDisplay)
};
