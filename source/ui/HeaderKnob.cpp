/*
 * Binds a small rotary slider to one parameter and paints the caption in the strip left free below
 * it. The value shows in a popup, not a text box.
 */
#include "HeaderKnob.h"

#include "KnobWidget.h"
#include "Palette.h"
#include "UiFont.h"

HeaderKnob::HeaderKnob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       const juce::String& captionText)
    : caption(captionText)
{
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setPopupDisplayEnabled(true, true, nullptr, 2000);
    addAndMakeVisible(slider);
    // An unknown id leaves the slider visible but bound to nothing.
    if (auto* parameter = state.getParameter(parameterId))
    {
        setUpRotaryKnob(slider, *parameter);
        attachment = std::make_unique<juce::SliderParameterAttachment>(*parameter, slider, state.undoManager);
    }
}

void HeaderKnob::resized()
{
    slider.setBounds(0, 0, getWidth(), std::max(getHeight() - 14, 0));
}

void HeaderKnob::paint(juce::Graphics& g)
{
    // At 60 px high the slider ends at 46 and the caption starts at 47.
    const auto h = std::min(getHeight(), 13);
    g.setColour(Palette::textDim);
    g.setFont(makeUiFont(10.0f, juce::Font::bold));
    g.drawText(caption, 0, getHeight() - h, getWidth(), h, juce::Justification::centred, true);
}
