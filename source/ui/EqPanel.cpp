/*
 * Runs the EQ section around one graph: a single set of three knobs and two filter pills serves
 * whichever node the graph has selected. A mouse selection arrives through display.onNodeSelected,
 * which attaches the knobs to that node's parameters and brings the other controls into line. Pill
 * clicks write the node's mode parameter and updateControls() then reads it back, so the parameter
 * decides what is shown and the buttons only follow it. Changes made elsewhere are picked up by
 * timerCallback().
 */
#include "EqPanel.h"

#include "Palette.h"
#include "SidePanelLayout.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "core/Parameters.h"
#include "core/EditorConnection.h"

namespace
{
constexpr float dimmedPills = 0.35f;
constexpr float dimmedKnobs = 0.4f;
constexpr float dimmedDisplay = 0.45f;
const juce::Colour badgeNumber{0xff1a0c07u};

// Layout, in design pixels, within the side panels' frame.
using namespace SidePanelLayout;
constexpr int displayMinimum = 60; // the display takes about half the height below the title
constexpr int displayMaximum = 150;
constexpr int displayPercent = 52;
constexpr int displayGap = 4;
constexpr int filterMinimum = 84; // the filter column takes a third of the width
constexpr int filterMaximum = 110;
constexpr int captionMaximum = 14;
constexpr int pillGapMaximum = 9;
constexpr int pillHeightMaximum = 24;
constexpr int pillSpacing = 6;
constexpr int badgeGapMaximum = 8;
constexpr int badgeHeightMaximum = 26;
} // namespace

EqPanel::EqPanel(EditorConnection& owner, LiveSpectra& spectra)
    : plugin(owner), display(owner, spectra),
      freqKnob(owner.parameterState(), eqFrequencyIds[0], "FREQ", true),
      qKnob(owner.parameterState(), eqQIds[0], "Q", true),
      gainKnob(owner.parameterState(), eqGainIds[0], "GAIN", true)
{
    addAndMakeVisible(display);

    // Made before onClick is set, so the button's initial state reaches applyEqSwitch() only
    // through the explicit call at the end of the constructor.
    onAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        plugin.parameterState(), parameterId(Param::fxEqOn), onButton);
    addAndMakeVisible(onButton);

    for (auto* pill : {&hpPill, &lpPill})
    {
        pill->setComponentID("pill");
        pill->setClickingTogglesState(true);
        addAndMakeVisible(pill);
    }

    resetButton.setTooltip("Reset all three EQ nodes to their defaults");
    addAndMakeVisible(resetButton);

    for (auto* knob : {&freqKnob, &qKnob, &gainKnob})
        addAndMakeVisible(knob);

    onButton.onClick = [this] { applyEqSwitch(); };
    resetButton.onClick = [this] { resetAllNodes(); };
    display.onNodeSelected = [this] { rebindKnobs(); };
    // The pill has already toggled when this runs: switched on it asks for its filter, switched
    // off it falls back to bell. Turning LP on while HP is lit needs no extra step, as
    // updateControls() then clears HP.
    hpPill.onClick = [this] { setSelectedMode(hpPill.getToggleState() ? EqMode::highPass : EqMode::bell); };
    lpPill.onClick = [this] { setSelectedMode(lpPill.getToggleState() ? EqMode::lowPass : EqMode::bell); };

    rebindKnobs();
    applyEqSwitch();
}

// Bell is the answer for a node with an empty mode id or no such parameter, so callers need no
// check of their own.
int EqPanel::selectedMode() const
{
    const auto node = static_cast<size_t>(display.getSelectedNode());
    const juce::String id(eqModeIds[node]);
    if (id.isEmpty())
        return EqMode::bell;
    const auto* value = plugin.parameterState().getRawParameterValue(id);
    return value != nullptr ? static_cast<int>(value->load()) : EqMode::bell;
}

// The mode belongs to the node too, so the pills and the gain knob must be refreshed after the
// knobs move to their new parameters.
void EqPanel::rebindKnobs()
{
    const auto node = static_cast<size_t>(display.getSelectedNode());
    freqKnob.attach(plugin.parameterState(), eqFrequencyIds[node]);
    qKnob.attach(plugin.parameterState(), eqQIds[node]);
    gainKnob.attach(plugin.parameterState(), eqGainIds[node]);
    updateControls();
    repaint();
}

void EqPanel::setSelectedMode(int mode)
{
    const juce::String id(eqModeIds[static_cast<size_t>(display.getSelectedNode())]);
    if (id.isEmpty())
        return;
    if (auto* parameter = plugin.parameterState().getParameter(id))
    {
        // The gesture makes the click one complete edit for the host. The parameter takes a
        // normalised value, hence the conversion from the mode number.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(mode)));
        parameter->endChangeGesture();
    }
    updateControls();
}

void EqPanel::resetAllNodes()
{
    // Defaults are already normalised, so they go in without conversion. Empty ids are skipped.
    for (size_t node = 0; node < EqDisplay::numNodes; ++node)
        for (const auto* id : {eqFrequencyIds[node], eqQIds[node], eqGainIds[node], eqModeIds[node]})
            if (juce::String(id).isNotEmpty())
                if (auto* parameter = plugin.parameterState().getParameter(id))
                    parameter->setValueNotifyingHost(parameter->getDefaultValue());

    if (display.getSelectedNode() != 0)
    {
        // setSelectedNode() stays silent, so the callback is called by hand to tell whoever
        // listens.
        display.setSelectedNode(0);
        if (display.onNodeSelected)
            display.onNodeSelected();
    }
    // Needed when node 0 was selected already, since the callback is then not called.
    rebindKnobs();
    display.repaint();
}

void EqPanel::applyEqSwitch()
{
    display.setAlpha(onButton.getToggleState() ? 1.0f : dimmedDisplay);
    updateControls();
}

void EqPanel::updateControls()
{
    const auto on = onButton.getToggleState();
    // Nodes count from 0 here, so index 1 is the node shown as 2, the one that is always a bell.
    const auto node2 = display.getSelectedNode() == 1;
    const auto mode = node2 ? EqMode::bell : selectedMode();

    for (auto* pill : {&hpPill, &lpPill})
    {
        // Only the node decides whether the pills can be clicked; with the EQ off they are dimmed
        // but still work.
        pill->setEnabled(!node2);
        pill->setAlpha(!on || node2 ? dimmedPills : 1.0f);
    }
    // Without notification, because a click message here would run onClick and write the mode back
    // to the parameter.
    hpPill.setToggleState(mode == EqMode::highPass, juce::dontSendNotification);
    lpPill.setToggleState(mode == EqMode::lowPass, juce::dontSendNotification);

    // Gain can be turned only in bell mode. LP with the EQ on gives a disabled knob at 0.4; bell
    // with the EQ off gives the same 0.4, but the knob stays enabled.
    gainKnob.setEnabled(mode == EqMode::bell);
    gainKnob.setAlpha(mode == EqMode::highPass || mode == EqMode::lowPass ? dimmedKnobs
                                                                          : (on ? 1.0f : dimmedKnobs));
    for (auto* knob : {&freqKnob, &qKnob})
        knob->setAlpha(on ? 1.0f : dimmedKnobs);
    // The caption and the node badge are painted by the panel itself, so updating the child
    // controls alone would leave them stale.
    repaint();
}

void EqPanel::timerCallback()
{
    // Compares before updating, so an unchanged mode costs no repaint. If automation goes from
    // high-pass to low-pass, the lit HP pill no longer matches and the controls are refreshed.
    const auto mode = display.getSelectedNode() == 1 ? EqMode::bell : selectedMode();
    if (hpPill.getToggleState() != (mode == EqMode::highPass) ||
        lpPill.getToggleState() != (mode == EqMode::lowPass))
        updateControls();
}

void EqPanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    onButton.setBounds(SidePanelLayout::onButton(width));
    resetButton.setBounds(width - 2 * buttonWidth - 20, 9, buttonWidth, 22);

    const auto innerWidth = std::max(0, width - 2 * inset);
    const auto belowTitle = std::max(0, height - titleRowHeight - bottomInset);
    // 200 pixels below the title give the display 104, then a gap of 4 and 92 for the controls.
    // 400 would give 208, held to 150. With only 40, the outer minimum beats the 60 pixel floor:
    // the display takes all 40 and the controls get none.
    const auto displayHeight =
        std::min(belowTitle, juce::jlimit(displayMinimum, displayMaximum, belowTitle * displayPercent / 100));
    display.setBounds(inset, titleRowHeight, innerWidth, displayHeight);

    const auto gap = std::min(belowTitle - displayHeight, displayGap);
    const auto controlsTop = titleRowHeight + displayHeight + gap;
    const auto controlsHeight = belowTitle - displayHeight - gap;

    // Left: the filter caption, the HP and LP pills and the node badge; right: the node's three knobs.
    const auto filterWidth = std::min(innerWidth, juce::jlimit(filterMinimum, filterMaximum, innerWidth / 3));
    // The column is filled from the top, each part taking no more than is left. From 92: caption
    // 14, gap 9, pills 24, gap 8, and the badge gets 26 of the last 37. From 30 the pills shrink
    // to 7 and the badge has no height.
    auto rest = controlsHeight;
    const auto captionHeight = std::min(rest, captionMaximum);
    filterCaptionArea = {inset, controlsTop, filterWidth, captionHeight};
    rest -= captionHeight;

    const auto pillGap = std::min(rest, pillGapMaximum);
    rest -= pillGap;
    const auto pillY = controlsTop + captionHeight + pillGap;
    const auto pillHeight = std::min(rest, pillHeightMaximum);
    rest -= pillHeight;
    const auto pillRow = std::max(0, filterWidth - 4);
    // A column of 100 leaves a row of 96: two pills of 45 with 6 between them.
    const auto pillWidth = (pillRow - pillSpacing) / 2;
    const auto hpWidth = std::min(pillRow, pillWidth);
    hpPill.setBounds(inset + 2, pillY, hpWidth, pillHeight);
    const auto between = std::min(pillRow - hpWidth, pillSpacing);
    lpPill.setBounds(inset + 2 + hpWidth + between, pillY, std::min(pillRow - hpWidth - between, pillWidth),
                     pillHeight);

    const auto badgeGap = std::min(rest, badgeGapMaximum);
    rest -= badgeGap;
    badgeArea = {inset, pillY + pillHeight + badgeGap, filterWidth, std::min(rest, badgeHeightMaximum)};

    const auto knobsWidth = innerWidth - filterWidth;
    const auto freqWidth = std::min(knobsWidth, knobsWidth / 3);
    const auto qWidth = std::min(knobsWidth - freqWidth, knobsWidth / 3);
    const auto knobsX = filterWidth + inset;
    freqKnob.setBounds(knobsX, controlsTop, freqWidth, controlsHeight);
    qKnob.setBounds(knobsX + freqWidth, controlsTop, qWidth, controlsHeight);
    // Gain takes what the divisions by three leave over: of 200 pixels, 66, 66 and 68, so the row
    // ends exactly at the inset.
    gainKnob.setBounds(knobsX + freqWidth + qWidth, controlsTop, knobsWidth - freqWidth - qWidth,
                       controlsHeight);
}

void EqPanel::paintBackdrop(juce::Graphics& g) const
{
    drawSectionHeader(g, getLocalBounds().toFloat(), "EQ3", {});
}

void EqPanel::paintOverBackdrop(juce::Graphics& g)
{
    const auto on = onButton.getToggleState();
    const auto node2 = display.getSelectedNode() == 1;
    g.setColour(Palette::textDim.withAlpha(!on || node2 ? 0.4f : 1.0f));
    g.setFont(makeUiFont(10.5f, juce::Font::bold));
    g.drawText("FILTER", filterCaptionArea, juce::Justification::centred, false);

    const auto k = on ? 1.0f : 0.4f;
    const auto centre = badgeArea.toFloat().getCentre();
    g.setColour(Palette::accent.withAlpha(0.25f * k));
    // The halo is 30 pixels across and the badge area at most 26 high, so it reaches beyond that
    // area; repainting badgeArea alone would not cover it.
    g.fillEllipse(juce::Rectangle<float>(30.0f, 30.0f).withCentre(centre));
    const auto disc = juce::Rectangle<float>(20.0f, 20.0f).withCentre(centre);
    g.setColour(Palette::accent.withAlpha(k));
    g.fillEllipse(disc);
    g.setColour(Palette::accent.brighter(0.6f).withAlpha(k));
    g.drawEllipse(disc, 1.6f);
    g.setColour(badgeNumber.withAlpha(k));
    g.setFont(makeUiFont(12.0f, juce::Font::bold));
    g.drawText(juce::String(display.getSelectedNode() + 1), disc, juce::Justification::centred, false);
}
