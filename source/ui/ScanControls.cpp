/*
 * Binds four boxes and three sliders to their parameters, then lays them out in one row with
 * captions above. Values travel through the attachments in both directions, so no code here
 * handles a change itself. Whether the free rate slider is enabled is the exception: it is read
 * from the scan sync value when followScanSync is called. Layout hands out the width from left to
 * right through a cursor, boxes first and sliders from what remains.
 */
#include "ScanControls.h"

#include "Palette.h"
#include "UiFont.h"
#include "core/Parameters.h"

#include <iterator>

namespace
{
// Layout, in design pixels.
constexpr int scanCaptionHeight = 14;
constexpr int scanControlHeight = 24;
constexpr int scanControlGap = 8;
constexpr int scanComboMinimum = 70; // the four boxes share what the sliders leave
constexpr int scanComboMaximum = 110;
// Set aside before the boxes get their share, but the boxes' minimum wins in a narrow row. From a
// width of 742 the boxes stop growing.
constexpr int scanSlidersMinimum = 270;
constexpr int scanSliderCaptionIndent =
    7; // a slider's caption lines up with its track, not its thumb's reach

// The attachments need a reference, so the id must exist in the state.
juce::RangedAudioParameter& scanParameterOf(juce::AudioProcessorValueTreeState& state, Param::Index index)
{
    auto* parameter = state.getParameter(parameterId(index));
    jassert(parameter != nullptr);
    return *parameter;
}

// Takes widths from the left, never more than is left.
struct ScanRowCursor
{
    int x;
    int left;

    int take(int wanted)
    {
        // A negative request becomes 0, which happens when no width is left for the sliders.
        const auto w = juce::jlimit(0, left, wanted);
        x += w;
        left -= w;
        return w;
    }

    // Gaps are cut short as well, so x never passes the right edge.
    void gap() { take(scanControlGap); }
};
} // namespace

ScanControls::ScanControls(juce::AudioProcessorValueTreeState& state)
{
    const auto setUpCombo = [this, &state](juce::ComboBox& box, Param::Index index,
                                           std::unique_ptr<juce::ComboBoxParameterAttachment>& attachment)
    {
        // Item ids start at 1 because a ComboBox uses 0 for no selection. The list must be filled
        // before attaching, as the attachment selects the current entry at once.
        box.addItemList(choiceTexts(index), 1);
        addAndMakeVisible(box);
        attachment = std::make_unique<juce::ComboBoxParameterAttachment>(scanParameterOf(state, index), box);
    };
    setUpCombo(maskModeBox, Param::maskMode, maskModeAttachment);
    setUpCombo(scanSyncBox, Param::scanSync, scanSyncAttachment);
    setUpCombo(scanLengthBox, Param::scanLength, scanLengthAttachment);
    setUpCombo(scanDirBox, Param::scanDir, scanDirAttachment);

    const auto setUpSlider = [this, &state](juce::Slider& slider, Param::Index index,
                                            std::unique_ptr<juce::SliderParameterAttachment>& attachment)
    {
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // Without a text box, the popup is where the value can be read, both on dragging and on
        // hovering.
        slider.setPopupDisplayEnabled(true, true, nullptr, 2000);
        addAndMakeVisible(slider);
        slider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent);
        attachment = std::make_unique<juce::SliderParameterAttachment>(scanParameterOf(state, index), slider);
    };
    setUpSlider(strengthSlider, Param::depth, strengthAttachment);
    setUpSlider(mixSlider, Param::mix, mixAttachment);
    setUpSlider(freeRateSlider, Param::scanRate, freeRateAttachment);

    const std::pair<juce::Label*, const char*> captions[]{
        {&maskModeLabel, "MASK"},     {&scanSyncLabel, "SCAN SYNC"}, {&scanLengthLabel, "LENGTH"},
        {&scanDirLabel, "DIRECTION"}, {&strengthLabel, "STRENGTH"},  {&mixLabel, "MIX"},
        {&freeRateLabel, "FREE RATE"}};
    for (const auto& [label, text] : captions)
    {
        label->setText(text, juce::dontSendNotification);
        label->setFont(makeUiFont(10.0f, juce::Font::bold));
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    // Points into the state, which must therefore outlive this component.
    scanSyncValue = state.getRawParameterValue(parameterId(Param::scanSync));
}

void ScanControls::followScanSync()
{
    // The raw value is the choice index, so 0 disables the slider and 1 or more enables it. No
    // listener calls this: the slider keeps its last state until the next call.
    freeRateSlider.setEnabled(scanSyncValue != nullptr && scanSyncValue->load() > 0.5f);
}

void ScanControls::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto labelH = std::min(height, scanCaptionHeight);
    // Centres the controls in the space under the captions: a height of 50 gives 14 + (50 - 14 -
    // 24) / 2 = 20.
    const auto controlY = labelH + (height - labelH - scanControlHeight) / 2;
    ScanRowCursor row{0, width};

    // A width of 700 gives 430 / 4 = 107, less the gap 99. At 300 the result is -1 and is raised
    // to 70, so the fourth box gets only the 66 that remain.
    const auto comboWidth =
        juce::jlimit(scanComboMinimum, scanComboMaximum, ((width - scanSlidersMinimum) / 4) - scanControlGap);
    const std::pair<juce::Label*, juce::ComboBox*> combos[]{{&maskModeLabel, &maskModeBox},
                                                            {&scanSyncLabel, &scanSyncBox},
                                                            {&scanLengthLabel, &scanLengthBox},
                                                            {&scanDirLabel, &scanDirBox}};
    for (const auto& [label, box] : combos)
    {
        const auto x = row.x;
        const auto w = row.take(comboWidth);
        label->setBounds(x, 0, w, labelH);
        box->setBounds(x, controlY, w, scanControlHeight);
        row.gap();
    }

    const std::pair<juce::Label*, juce::Slider*> sliders[]{
        {&strengthLabel, &strengthSlider}, {&mixLabel, &mixSlider}, {&freeRateLabel, &freeRateSlider}};
    const auto sliderWidth = (row.left - 2 * scanControlGap) / 3;
    for (size_t i = 0; i < std::size(sliders); ++i)
    {
        const auto last = i + 1 == std::size(sliders);
        const auto x = row.x;
        // The last slider takes the rounding remainder. At a width of 700 the sliders share 272:
        // two of 85 and one of 86.
        const auto w = row.take(last ? row.left : sliderWidth);
        sliders[i].first->setBounds(x + scanSliderCaptionIndent, 0, std::max(w - scanSliderCaptionIndent, 0),
                                    labelH);
        sliders[i].second->setBounds(x, controlY, w, scanControlHeight);
        if (!last)
            row.gap();
    }
}
