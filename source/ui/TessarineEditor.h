#pragma once

#include "AboutPanel.h"
#include "DarkLookAndFeel.h"
#include "EffectPanel.h"
#include "EmbeddingWindow.h"
#include "EqPanel.h"
#include "FrameClock.h"
#include "HeaderBar.h"
#include "ImagePanel.h"
#include "LiveSpectra.h"
#include "PresetPanel.h"
#include "SpectrumPanel.h"
#include "core/EditorConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

class EditorConnection;

// The plug-in window: a 1120 x 830 design surface with every panel, scaled to the window as one picture.
// Its frames refresh every moving display (FrameClock): they follow the display's refreshes, and its one
// timer stands in while the display sends none.
class TessarineEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 830;

    explicit TessarineEditor(EditorConnection& plugin);
    ~TessarineEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // The window size for a main display of this height in logical pixels (none: design size).
    static juce::Point<int> initialSize(std::optional<int> mainDisplayHeight);
    // The largest window size on a display with this user area (none: one and a half times the design).
    static juce::Point<int> maximumSize(std::optional<juce::Rectangle<int>> userArea);

    // The side column's panel rectangles, top to bottom, for panels of these unit weights.
    static std::vector<juce::Rectangle<int>> layoutSideColumn(const std::vector<float>& units);

    juce::Component& getContent() { return content; }
    AboutPanel& getAboutPanel() { return *aboutPanel; }
    HeaderBar& getHeaderBar() { return headerBar; }
    // What each frame runs, and the spectra the displays share.
    FrameClock& getFrameClock() { return frameClock; }
    LiveSpectra& getLiveSpectra() { return spectra; }
    SpectrumPanel& getVisualiserPanel() { return visualiserPanel; }
    const std::vector<std::unique_ptr<juce::Component>>& getSidePanels() const { return sidePanels; }
    const CachedLayer& getBackdrop() const { return backdrop; }
    // The window that shows tooltips, while the pointer is over the editor.
    const juce::TooltipWindow* getTooltipWindow() const { return tooltipWindow.get(); }

private:
    void displayRefreshed();
    void fillEmbeddingWindow();
    void followPointer();
    bool isCornerEvent(const juce::MouseEvent& e) const;
    static void paintPanelBackdrops(juce::Graphics& g, const juce::Component& parent);

    EditorFeed::TapReader tapReader;
    LiveSpectra spectra;
    DarkLookAndFeel darkLookAndFeel;
    // Only while the pointer is over the editor: it asks the window system where the pointer is eight times a
    // second, which an open editor nobody points at need not pay for.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component content;
    std::unique_ptr<AboutPanel> aboutPanel;
    ImagePanel imagePanel;
    PresetPanel manipulationPanel;
    SpectrumPanel visualiserPanel;
    std::vector<std::unique_ptr<juce::Component>> sidePanels;
    HeaderBar headerBar;
    juce::Component* eqPanel = nullptr;
    FrameClock frameClock;
    EmbeddingWindow embedding;
    // The size the editor opens at; a host that gives less in the first seconds is asked for it.
    juce::Point<int> openingSize;
    static constexpr int openingCheckLimit = 6; // looks, every half second
    static constexpr int openingAskLimit = 2;
    int openingChecks = 0;
    int openingAsks = 0;
    // The window's background, drawn once per size.
    CachedLayer backdrop{true, true};
    double lastDisplayRefresh = -1.0e9;
    // Last, so it stops before anything its frames touch goes.
    juce::VBlankAttachment displayRefreshes{this, [this] { displayRefreshed(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TessarineEditor)
};

// The processor's editor factory: the plug-in window for it.
juce::AudioProcessorEditor* createTessarineEditor(EditorConnection& plugin);
