#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A captioned rotary knob bound to one parameter; its value shows in an editable box or a bubble.
class KnobWidget : public juce::Component
{
public:
    KnobWidget(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               const juce::String& caption, bool withTextBox);

    // Points the knob at another parameter (the EQ panel follows its selected node this way).
    void attach(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void resized() override;

    // The caption's strip above the knob and the value box's below it.
    static constexpr int captionHeight = 14;
    static constexpr int valueHeight = 16;

    juce::Slider slider;
    juce::Label label;

private:
    bool hasTextBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KnobWidget)
};

// Shared by both knob kinds: the 270-degree arc, the accent colour and double-click to the default.
void setUpRotaryKnob(juce::Slider& slider, juce::RangedAudioParameter& parameter);
