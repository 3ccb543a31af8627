#pragma once

#include "BackdropPanel.h"
#include "EqDisplay.h"
#include "LiveSpectra.h"
#include "KnobWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class EditorConnection;

// The "EQ3" section: the EQ graph, the on switch, RESET, the selected node's filter type and its three knobs.
class EqPanel : public BackdropPanel
{
public:
    EqPanel(EditorConnection& plugin, LiveSpectra& spectra);

    void paintBackdrop(juce::Graphics& g) const override;
    void paintOverBackdrop(juce::Graphics& g) override;
    void resized() override;
    // Catches mode changes made by automation or presets; the editor's clock calls it every other frame and
    // refreshes the graph itself every frame.
    void timerCallback();

    // Points the three knobs at the selected node's parameters.
    void rebindKnobs();
    // 0 bell, 1 high-pass, 2 low-pass; ignored for node 2, which is always a bell.
    void setSelectedMode(int mode);
    void resetAllNodes();
    void applyEqSwitch();
    void updateControls();

    juce::Rectangle<int> getFilterCaptionArea() const { return filterCaptionArea; }
    juce::Rectangle<int> getBadgeArea() const { return badgeArea; }

private:
    int selectedMode() const;

    EditorConnection& plugin;

public:
    EqDisplay display;
    juce::ToggleButton onButton{"ON"};
    juce::TextButton hpPill{"HP"};
    juce::TextButton lpPill{"LP"};
    juce::TextButton resetButton{"RESET"};
    KnobWidget freqKnob;
    KnobWidget qKnob;
    KnobWidget gainKnob;

private:
    juce::Rectangle<int> filterCaptionArea;
    juce::Rectangle<int> badgeArea;
    // Last, so it goes before the button it watches.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqPanel)
};
