/*
 * Builds one button per choice and ties the group to a parameter, which alone decides what is lit.
 * A click only writes the parameter; the attachment then reports the new value to
 * selectionChanged, which relights the pills. One wrapping routine serves both for measuring and
 * for placing, so the two cannot disagree.
 */
#include "PillGroup.h"

#include "UiFont.h"

PillGroup::PillGroup(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                     const juce::StringArray& choiceNames, int height, int first, int deselectValue)
    : pillHeight(height), firstIndex(first)
{
    for (int i = firstIndex; i < choiceNames.size(); ++i)
    {
        auto* pill = pills.add(new juce::TextButton(choiceNames[i], {}));
        pill->setButtonText(choiceNames[i]);
        pill->setComponentID("pill");
        pill->onClick = [this, i, deselectValue] { clicked(i, deselectValue); };
        addAndMakeVisible(pill);
    }

    // Attached after the pills exist, because the initial update lights one of them straight away.
    if (auto* parameter = state.getParameter(parameterId))
    {
        attachment = std::make_unique<juce::ParameterAttachment>(
            *parameter, [this](float value) { selectionChanged(value); }, nullptr);
        attachment->sendInitialUpdate();
    }
}

void PillGroup::selectionChanged(float value)
{
    const auto chosen = juce::roundToInt(value);
    for (int k = 0; k < pills.size(); ++k)
        pills[k]->setToggleState(k + firstIndex == chosen, juce::dontSendNotification);
}

void PillGroup::clicked(int index, int deselectValue)
{
    if (attachment == nullptr)
        return;
    auto target = index;
    // The toggle state still shows the parameter's value here, as clicking a pill doesn't toggle
    // it by itself.
    if (pills[index - firstIndex]->getToggleState() && deselectValue >= 0)
        target = deselectValue;
    attachment->setValueAsCompleteGesture(static_cast<float>(target));
}

namespace
{
constexpr int pillGap = 6;

int pillWidth(const juce::TextButton& pill)
{
    return static_cast<int>(uiTextWidth(makeUiFont(11.0f, juce::Font::bold), pill.getButtonText())) + 22;
}
} // namespace

int PillGroup::rowWidth() const
{
    int width = 0;
    for (const auto* pill : pills)
        width += pillWidth(*pill) + (width > 0 ? pillGap : 0);
    return width;
}

int PillGroup::layoutPills(int width, bool apply)
{
    int x = 0;
    int y = 0;
    for (auto* pill : pills)
    {
        const auto pw = pillWidth(*pill);
        // The first pill of a line never wraps, however narrow the width. Pills 60 and 50 wide in
        // a width of 100: the second would end at 116, so it starts a new line.
        if (x > 0 && width < x + pw)
        {
            y += pillHeight + pillGap;
            x = 0;
        }
        if (apply)
            pill->setBounds(x, y, pw, pillHeight);
        x += pw + pillGap;
    }
    return y + pillHeight;
}

void PillGroup::resized()
{
    layoutPills(getWidth(), true);
}
