/*
 * Styles rotary sliders and builds the captioned knob, which can be moved from one parameter to
 * another at run time. The constructor binds through the same attach() that later calls use.
 */
#include "KnobWidget.h"

#include "Palette.h"
#include "UiFont.h"

void setUpRotaryKnob(juce::Slider& slider, juce::RangedAudioParameter& parameter)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent);
    slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                               true);
    // The parameter's default is normalised, the slider's value is not: 0.5 on a linear 0 to 10
    // range becomes 5.
    slider.setDoubleClickReturnValue(true, parameter.convertFrom0to1(parameter.getDefaultValue()));
}

KnobWidget::KnobWidget(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       const juce::String& caption, bool withTextBox)
    : hasTextBox(withTextBox)
{
    if (hasTextBox)
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 64, valueHeight);
    else
    {
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.setPopupDisplayEnabled(true, true, nullptr, 2000);
    }
    addAndMakeVisible(slider);

    label.setText(caption, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(makeUiFont(10.5f, juce::Font::bold));
    label.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);

    attach(state, parameterId);
}

void KnobWidget::attach(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old link must go before the new one sets the slider's range and value, or those changes
    // would be written to the old parameter.
    attachment.reset();
    // With an unknown id the knob stays unbound and keeps its last range and value.
    if (auto* parameter = state.getParameter(parameterId))
    {
        setUpRotaryKnob(slider, *parameter);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            state, parameterId, slider);
    }
}

void KnobWidget::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Capping the caption at the full height keeps the slider's height from going negative: 10 px
    // gives 10 and 0.
    const auto labelH = std::min(h, captionHeight);
    label.setBounds(0, 0, w, labelH);
    if (hasTextBox)
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, std::min(w, 70), valueHeight);
    slider.setBounds(0, labelH, w, h - labelH);
}
