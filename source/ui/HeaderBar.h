#pragma once

#include "BackdropPanel.h"
#include "BrondaleBrand.h"
#include "HeaderKnob.h"
#include "LevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EditorConnection;

// The top bar: logo (opens the about overlay), IN and OUT knobs, input and output meters, maker's mark.
class HeaderBar : public BackdropPanel
{
public:
    // The invisible click area over the logo.
    class LogoHit : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        LogoHit();
        void mouseDown(const juce::MouseEvent& event) override;

        std::function<void()> onClick;
    };

    HeaderBar(EditorConnection& plugin, juce::Image logoImage);

    void paintBackdrop(juce::Graphics& g) const override;
    void resized() override;

    // One meter tick: takes the peaks since the last tick.
    // Run by the editor's frame clock (no timer of its own): picks up what changed and repaints.
    void timerCallback();

    juce::Rectangle<float> getLogoArea() const { return logoArea; }

    EditorConnection& plugin;
    juce::Image logo;

private:
    juce::Rectangle<float> logoArea;

public:
    HeaderKnob inKnob;
    HeaderKnob outKnob;
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    LogoHit logoHit;
    BrondaleBrand brand;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderBar)
};
