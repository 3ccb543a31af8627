/*
 * Ties the advance, frame and switch controls to their parameters and shows beside them which
 * frame is playing. The attachments carry values both ways, while the playing text comes only from
 * calls to showPlaying. Layout fills the row from the left and leaves the label the rest.
 */
#include "SequenceRow.h"

#include "Palette.h"
#include "UiFont.h"
#include "core/Parameters.h"

namespace
{
constexpr int rowAdvanceWidth = 130;
constexpr int rowFrameWidth = 120;
constexpr int rowSwitchWidth = 110;
constexpr int rowSequenceGap = 8;

// The parameter has to exist in the state, since the attachments take a reference.
juce::RangedAudioParameter& rowParameterOf(juce::AudioProcessorValueTreeState& state, Param::Index index)
{
    auto* parameter = state.getParameter(parameterId(index));
    jassert(parameter != nullptr);
    return *parameter;
}
} // namespace

SequenceRow::SequenceRow(juce::AudioProcessorValueTreeState& state)
{
    // Filled before attaching, because the attachment selects the current entry straight away.
    advanceBox.addItemList(choiceTexts(Param::advance), 1);
    advanceBox.setTooltip("Advance: how the frames move on; MIDI notes from C3 up pick them");
    addAndMakeVisible(advanceBox);
    advanceAttachment = std::make_unique<juce::ComboBoxParameterAttachment>(
        rowParameterOf(state, Param::advance), advanceBox);

    frameSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    frameSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 30, 22);
    frameSlider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent);
    frameSlider.setTooltip("Frame: the frame Hold plays");
    addAndMakeVisible(frameSlider);
    frameAttachment =
        std::make_unique<juce::SliderParameterAttachment>(rowParameterOf(state, Param::frame), frameSlider);

    switchBox.addItemList(choiceTexts(Param::frameSwitch), 1);
    switchBox.setTooltip("Switch: when a newly chosen frame takes over");
    addAndMakeVisible(switchBox);
    switchAttachment = std::make_unique<juce::ComboBoxParameterAttachment>(
        rowParameterOf(state, Param::frameSwitch), switchBox);

    playingLabel.setFont(makeUiFont(11.0f, juce::Font::bold));
    playingLabel.setJustificationType(juce::Justification::centredRight);
    playingLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(playingLabel);
}

void SequenceRow::showPlaying(int frame, int frames)
{
    // Frames count from 0 inside and from 1 on screen: frame 0 of 4 reads "frame 1 of 4".
    const auto text = "frame " + juce::String(frame + 1) + " of " + juce::String(frames);
    // Skips the label update when nothing changed, so frequent calls cost little.
    if (playingLabel.getText() != text)
        playingLabel.setText(text, juce::dontSendNotification);
}

void SequenceRow::resized()
{
    auto area = getLocalBounds();
    const auto take = [&area](juce::Component& c, int width)
    {
        // Widths are cut to what is left. In a row of 300 the first two take 266 with their gaps,
        // the switch box gets 34 and the label nothing.
        c.setBounds(area.removeFromLeft(std::min(width, area.getWidth())));
        area.removeFromLeft(std::min(rowSequenceGap, area.getWidth()));
    };
    take(advanceBox, rowAdvanceWidth);
    take(frameSlider, rowFrameWidth);
    take(switchBox, rowSwitchWidth);
    playingLabel.setBounds(area);
}
