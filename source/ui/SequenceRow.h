#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Over a picture sequence: how its frames advance, which frame is held, when a new one takes over, and
// which frame plays now.
class SequenceRow : public juce::Component
{
public:
    explicit SequenceRow(juce::AudioProcessorValueTreeState& state);

    void resized() override;
    // The frame playing, from 0, of so many.
    void showPlaying(int frame, int frames);

    juce::ComboBox advanceBox;
    juce::Slider frameSlider;
    juce::ComboBox switchBox;
    juce::Label playingLabel;

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> advanceAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> frameAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> switchAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SequenceRow)
};
