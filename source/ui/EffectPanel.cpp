/*
 * Builds the controls of one effect stage from a description and binds them to the plug-in's
 * parameters. The constructor makes the controls and their attachments, then calls
 * updateKnobVisibility and updateDimming so the panel matches the parameters' initial values.
 * Later clicks on SYNC change which knobs show, and clicks on ON change how opaque they are. Both
 * resized and updateKnobVisibility end in layoutKnobs, which shares the width among the visible
 * knobs.
 */
#include "EffectPanel.h"

#include "SidePanelLayout.h"
#include "UiDrawing.h"
#include "core/EditorConnection.h"

using namespace SidePanelLayout;

namespace
{
// Left of ON in the title row: the type box, or SYNC; the knobs share the width below.
constexpr int choiceWidth = 96;
constexpr int syncWidth = 66;
} // namespace

// An empty pair of braces in the last two fields leaves out the type box or SYNC. DELAY's TIME and
// NOTE have opposite rules, so three of its four knobs show at a time.
std::vector<EffectPanel::Description> EffectPanel::standardPanels()
{
    return {
        {"REVERB",
         parameterId(Param::fxReverbOn),
         {{parameterId(Param::fxReverbSize), "SIZE", always},
          {parameterId(Param::fxReverbDamp), "DAMP", always},
          {parameterId(Param::fxReverbMix), "MIX", always}},
         parameterId(Param::fxReverbType),
         {}},
        {"DELAY",
         parameterId(Param::fxDelayOn),
         {{parameterId(Param::fxDelayTime), "TIME", whileSyncOff},
          {parameterId(Param::fxDelayDiv), "NOTE", whileSyncOn},
          {parameterId(Param::fxDelayFb), "FEEDBACK", always},
          {parameterId(Param::fxDelayMix), "MIX", always}},
         {},
         parameterId(Param::fxDelaySync)},
        {"DISTORTION",
         parameterId(Param::fxDriveOn),
         {{parameterId(Param::fxDrive), "DRIVE", always},
          {parameterId(Param::fxDriveTone), "TONE", always},
          {parameterId(Param::fxDriveMix), "MIX", always}},
         {},
         {}},
    };
}

EffectPanel::EffectPanel(EditorConnection& plugin, const Description& description)
    : EffectPanel(plugin, description.title, description.onParameterId, description.knobs,
                  description.choiceParameterId, description.syncParameterId)
{
}

EffectPanel::EffectPanel(EditorConnection& plugin, const juce::String& panelTitle,
                         const juce::String& onParameterId,
                         const std::vector<KnobDeclaration>& knobDeclarations,
                         const juce::String& choiceParameterId, const juce::String& syncParameterId)
    : title(panelTitle)
{
    auto& state = plugin.parameterState();
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    onButton.setButtonText("ON");
    addAndMakeVisible(onButton);
    // The attachment sets the toggle's first state here, before there are knobs to dim; the
    // updateDimming call at the end of the constructor applies it.
    onAttachment = std::make_unique<ButtonAttachment>(state, onParameterId, onButton);
    // The attachment moves the toggle with a click notification, so a change coming from the host
    // runs this as well.
    onButton.onClick = [this] { updateDimming(); };

    if (choiceParameterId.isNotEmpty())
    {
        // The items go in before the attachment is made, because it turns the parameter's value
        // into an item index. IDs start at 1 since a ComboBox keeps 0 for no selection.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(state.getParameter(choiceParameterId)))
            choiceBox.addItemList(choice->choices, 1);
        // resized takes visibility as the sign that the control exists: a component that was not
        // added stays invisible and gets no room.
        addAndMakeVisible(choiceBox);
        choiceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
            state, choiceParameterId, choiceBox);
    }

    if (syncParameterId.isNotEmpty())
    {
        syncButton.setButtonText("SYNC");
        addAndMakeVisible(syncButton);
        syncAttachment = std::make_unique<ButtonAttachment>(state, syncParameterId, syncButton);
        syncButton.onClick = [this] { updateKnobVisibility(); };
    }

    for (const auto& declaration : knobDeclarations)
    {
        knobs.push_back(
            std::make_unique<KnobWidget>(state, declaration.parameterId, declaration.caption, true));
        // Parallel to knobs: updateKnobVisibility reads both with one index, so they must grow
        // together.
        knobRules.push_back(declaration.rule);
        addAndMakeVisible(*knobs.back());
    }

    updateKnobVisibility();
    updateDimming();
}

// Members go in reverse: knobs, then the attachments, then the controls they watch.
EffectPanel::~EffectPanel() = default;

// A panel without SYNC reads its untouched button as off.
void EffectPanel::updateKnobVisibility()
{
    const auto sync = syncButton.getToggleState();
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto rule = knobRules[k];
        knobs[k]->setVisible(rule == always || (rule == whileSyncOff && !sync) ||
                             (rule == whileSyncOn && sync));
    }
    // The slot width depends on how many knobs show, so a change of visibility needs a new layout
    // even at the same panel size.
    layoutKnobs();
}

void EffectPanel::updateDimming()
{
    // Dimmed knobs stay operable; only their look says the stage is off.
    const auto alpha = onButton.getToggleState() ? 1.0f : offAlpha;
    for (auto& knob : knobs)
        knob->setAlpha(alpha);
    repaint();
}

void EffectPanel::resized()
{
    const auto w = getWidth();
    onButton.setBounds(SidePanelLayout::onButton(w));
    auto leftOfButtons = onButton.getX() - buttonGap;
    if (choiceBox.isVisible())
    {
        choiceBox.setBounds(leftOfButtons - choiceWidth, buttonY, choiceWidth, buttonHeight);
        leftOfButtons -= choiceWidth + buttonGap;
    }
    if (syncButton.isVisible())
        syncButton.setBounds(leftOfButtons - syncWidth, buttonY, syncWidth, buttonHeight);
    layoutKnobs();
}

void EffectPanel::layoutKnobs()
{
    const auto aw = std::max(getWidth() - 2 * inset, 0);
    // Comes to the height less titleRowHeight and bottomInset on a panel tall enough; the outer
    // max keeps it from going negative.
    const auto ah = std::max(std::max(getHeight() - 2 * bottomInset, 0) - (titleRowHeight - bottomInset), 0);
    int visible = 0;
    for (const auto& knob : knobs)
        visible += knob->isVisible() ? 1 : 0;
    // Whole pixels: 200 across three visible knobs gives 66 each and leaves 2 at the right. The
    // floor of 1 avoids dividing by zero when no knob shows.
    const auto slot = aw / std::max(visible, 1);

    auto x = inset;
    auto free = aw;
    for (auto& knob : knobs)
    {
        if (!knob->isVisible())
            continue;
        const auto width = std::min(slot, free);
        knob->setBounds(x, titleRowHeight, width, ah);
        x += width;
        free -= width;
    }
}

void EffectPanel::paintBackdrop(juce::Graphics& g) const
{
    drawSectionHeader(g, getLocalBounds().toFloat(), title, {});
}
