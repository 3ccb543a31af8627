#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A wrapping row of pill buttons standing for one choice parameter; exactly the chosen pill is lit.
class PillGroup : public juce::Component
{
public:
    // A click on the lit pill selects deselectValue (-1: such a click changes nothing).
    PillGroup(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
              const juce::StringArray& choiceNames, int pillHeight, int firstIndex, int deselectValue);

    // The height the pills need at this width; places them when apply is true.
    int layoutPills(int width, bool apply);
    // The width of every pill in one row.
    int rowWidth() const;

    void resized() override;

    const juce::OwnedArray<juce::TextButton>& getPills() const { return pills; }

private:
    void clicked(int index, int deselectValue);
    void selectionChanged(float value);

    int pillHeight;
    int firstIndex;
    juce::OwnedArray<juce::TextButton> pills;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PillGroup)
};
