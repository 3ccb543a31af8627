/*
 * Declares a slider that paints its own caption and owns the link to its parameter.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The header's compact knob with its caption underneath.
class HeaderKnob : public juce::Component
{
public:
    HeaderKnob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               const juce::String& captionText);

    void resized() override;
    void paint(juce::Graphics& g) override;

    juce::String caption;
    juce::Slider slider;

private:
    // Declared after the slider so it is destroyed first, while the slider it listens to still
    // exists.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderKnob)
};
