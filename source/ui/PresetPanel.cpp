/*
 * Builds the controls for all modes up front and then only shows, hides and places them. The
 * parameters drive it: a pill click changes the treatment or distortion parameter, whose
 * attachment calls modeChanged, which stores the choice, switches visibility and lays the panel
 * out again. Layout gives the current row's controls the right end of each half and leaves the
 * rest to the pills. It also sets the caption areas that paintBackdrop draws from, so painting
 * relies on a layout having run.
 */
#include "PresetPanel.h"

#include "Palette.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "core/EditorConnection.h"

#include <cmath>

namespace
{
struct ControlDeclaration
{
    juce::String parameterId;
    const char* caption;
    bool isToggle;
};

using ControlRows = std::vector<std::vector<ControlDeclaration>>;

// One row per choice, in choice order.
const ControlRows& treatmentControls()
{
    // A row's position is the choice index that shows it, so a new choice needs a row at the same
    // place, even an empty one. Built once, on the first call.
    static const ControlRows declarations{
        {},
        {{parameterId(Param::grayBright), "BRIGHT", false},
         {parameterId(Param::grayContrast), "CONTRAST", false}},
        {{parameterId(Param::ditherThreshold), "THRESHOLD", false},
         {parameterId(Param::ditherSpread), "SPREAD", false}},
        {{parameterId(Param::halfDot), "DOT SIZE", false}, {parameterId(Param::halfAngle), "ANGLE", false}},
        {{parameterId(Param::asciiSize), "CHAR SIZE", false},
         {parameterId(Param::asciiInvert), "INVERT", true}},
        {{parameterId(Param::posterLevels), "LEVELS", false}},
        {{parameterId(Param::edgeStrength), "STRENGTH", false},
         {parameterId(Param::edgeInvert), "INVERT", true}},
    };
    return declarations;
}

const ControlRows& distortionControls()
{
    // The seed parameter appears in several rows; each of them gets its own knob for it.
    static const ControlRows declarations{
        {},
        {{parameterId(Param::shuffleLocality), "LOCALITY", false},
         {parameterId(Param::distSeed), "SEED", false}},
        {{parameterId(Param::shiftRange), "RANGE", false},
         {parameterId(Param::shiftLock), "LOCK AXIS", true},
         {parameterId(Param::distSeed), "SEED", false}},
        {{parameterId(Param::mirrorH), "H ONLY", true}, {parameterId(Param::mirrorV), "V ONLY", true}},
        {{parameterId(Param::dissolveFade), "FADE", false}, {parameterId(Param::distSeed), "SEED", false}},
        {{parameterId(Param::distSeed), "SEED", false}},
        {{parameterId(Param::glitchBands), "BANDS", false},
         {parameterId(Param::glitchCorrupt), "CORRUPT", false},
         {parameterId(Param::distSeed), "SEED", false}},
        {},
    };
    return declarations;
}

// The leading 0x1c is the alpha, about 11 percent, so the line stays faint on the panel.
const juce::Colour separatorColour{0x1cb4bac6u};

// Row widths set aside per control; a knob with a long caption gets more than its minimum.
constexpr int toggleSlot = 78;
constexpr int minimumKnobSlot = 54;

// Layout, in design pixels: RESET at the title row's right end, the two halves below it.
constexpr int presetMargin = 14;
constexpr int presetTitleRowHeight = 32;
constexpr int bottomMargin = 8;
constexpr int resetWidth = 62;
constexpr int resetHeight = 22;

juce::Font captionFont()
{
    return makeUiFont(10.5f, juce::Font::bold);
}

// Advance width of a line of text; GlyphArrangement measures the same way on JUCE 7 and 8.
float textWidth(const juce::Font& font, const juce::String& text)
{
    // A count of -1 takes in all glyphs, and true counts whitespace as well.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}
} // namespace

// Treatment has a pill for each choice, and clicking the lit one does nothing. Distortion starts
// at choice 1: choice 0 has no pill and is reached by clicking the lit one.
PresetPanel::PresetPanel(EditorConnection& pluginToUse)
    : plugin(pluginToUse), treatmentPills(plugin.parameterState(), parameterId(Param::treatment),
                                          choiceTexts(Param::treatment), 24, 0, -1),
      distortionPills(plugin.parameterState(), parameterId(Param::distortion), choiceTexts(Param::distortion),
                      24, 1, 0)
{
    // Both sets of rows must exist before the attachments below, whose initial updates already run
    // modeChanged on them.
    buildRows(treatmentRows, Half::treatment);
    buildRows(distortionRows, Half::distortion);

    const auto attachMode = [this](const juce::String& id, Half half)
    {
        auto* parameter = plugin.parameterState().getParameter(id);
        jassert(parameter != nullptr);
        auto attachment = std::make_unique<juce::ParameterAttachment>(
            *parameter, [this, half](float value) { modeChanged(half, value); }, nullptr);
        // Calls modeChanged during construction, so the right row is visible from the start; the
        // layout it triggers copes with a size of zero.
        attachment->sendInitialUpdate();
        return attachment;
    };
    treatmentAttachment = attachMode(parameterId(Param::treatment), Half::treatment);
    distortionAttachment = attachMode(parameterId(Param::distortion), Half::distortion);

    resetButton.setButtonText("RESET");
    resetButton.setTooltip("Reset every image manipulation to its default");
    resetButton.onClick = [this] { resetAll(); };
    addAndMakeVisible(treatmentPills);
    addAndMakeVisible(distortionPills);
    addAndMakeVisible(resetButton);
}

PresetPanel::~PresetPanel() = default;

void PresetPanel::buildRows(std::vector<Row>& rows, Half half)
{
    auto& state = plugin.parameterState();
    for (const auto& declarations : half == Half::treatment ? treatmentControls() : distortionControls())
    {
        Row row;
        for (const auto& declaration : declarations)
        {
            ControlEntry entry;
            entry.parameterId = declaration.parameterId;
            entry.caption = declaration.caption;
            entry.isToggle = declaration.isToggle;
            if (declaration.isToggle)
            {
                // The attachment refers to this button, so the entry declares it after the button
                // and destroys it first.
                entry.toggle = std::make_unique<juce::ToggleButton>(declaration.caption);
                entry.toggleAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
                        state, declaration.parameterId, *entry.toggle);
            }
            else
            {
                entry.knob =
                    std::make_unique<KnobWidget>(state, declaration.parameterId, declaration.caption, true);
            }
            // Added hidden; modeChanged makes the current row's controls visible.
            addChildComponent(entry.component());
            row.push_back(std::move(entry));
        }
        // Moving entries and rows leaves the components where they are on the heap, so the
        // pointers held by the parent and the attachments stay valid.
        rows.push_back(std::move(row));
    }
}

// The views carry plain pointers to components the panel owns, so they must not outlive it. An
// index outside the rows gives an empty list.
std::vector<PresetPanel::ControlView> PresetPanel::getRowControls(Half half, int modeIndex) const
{
    const auto& rows = half == Half::treatment ? treatmentRows : distortionRows;
    std::vector<ControlView> views;
    if (modeIndex < 0 || modeIndex >= static_cast<int>(rows.size()))
        return views;
    for (const auto& entry : rows[static_cast<size_t>(modeIndex)])
        views.push_back({entry.parameterId, entry.caption, entry.isToggle, entry.component()});
    return views;
}

void PresetPanel::modeChanged(Half half, float value)
{
    (half == Half::treatment ? currentTreatment : currentDistortion) = juce::roundToInt(value);

    // A value without a matching row simply hides all of them.
    const auto show = [](std::vector<Row>& rows, int current)
    {
        for (size_t r = 0; r < rows.size(); ++r)
            for (auto& entry : rows[r])
                entry.component()->setVisible(static_cast<int>(r) == current);
    };
    show(treatmentRows, currentTreatment);
    show(distortionRows, currentDistortion);
    // A change of visibility doesn't trigger a layout, yet the new row may need another width and
    // so leave another for the pills.
    resized();
}

void PresetPanel::resetAll()
{
    // Each parameter gets its own gesture, so a host sees a complete edit for each. The default is
    // already normalised, as setValueNotifyingHost expects. Ids the state doesn't know are
    // skipped.
    for (const auto* id : imageParameterIds)
        if (auto* parameter = plugin.parameterState().getParameter(id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
}

void PresetPanel::resized()
{
    // The captions in the backdrop move with the layout, and a mode change can shift them without
    // any change of size.
    invalidateBackdrop();
    const auto w = getWidth();
    const auto h = getHeight();
    resetButton.setBounds(w - resetWidth - presetMargin, 6, resetWidth, resetHeight);

    const juce::Rectangle<int> content(presetMargin, presetTitleRowHeight, std::max(w - 2 * presetMargin, 0),
                                       std::max(h - presetTitleRowHeight - bottomMargin, 0));
    // With an odd height the spare pixel goes to the lower half: 101 splits into 50 and 51.
    const auto upper = content.getHeight() / 2;
    layoutHalf(content.withHeight(upper), treatmentRows, treatmentCaptionArea, treatmentPills,
               currentTreatment);
    layoutHalf(content.withTrimmedTop(upper), distortionRows, distortionCaptionArea, distortionPills,
               currentDistortion);
}

void PresetPanel::layoutHalf(juce::Rectangle<int> area, const std::vector<Row>& rows,
                             juce::Rectangle<int>& captionArea, PillGroup& pills, int index)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    const auto captionH = std::min(h, 16);
    captionArea = {x, y, w, captionH};
    const auto top = y + captionH;
    const auto restH = h - captionH;
    auto wp = w;

    // An index without a row skips the controls and leaves the full width to caption and pills.
    if (index >= 0 && index < static_cast<int>(rows.size()))
    {
        const auto& row = rows[static_cast<size_t>(index)];
        const auto font = captionFont();
        std::vector<int> slots;
        int total = 0;
        for (const auto& entry : row)
        {
            // A caption measuring 60.5 gives 61 + 8 = 69; one measuring 40.2 gives 49 and is
            // raised to 54.
            const auto slot = entry.isToggle
                                  ? toggleSlot
                                  : std::max(static_cast<int>(std::ceil(textWidth(font, entry.caption))) + 8,
                                             minimumKnobSlot);
            slots.push_back(slot);
            total += slot;
        }

        // Controls are pushed to the right edge. With w = 400 and slots of 54 and 78, used is 132,
        // the first control starts at x + 268, and the pills keep 268 less a gap of 10, so 258. An
        // empty row takes no gap.
        const auto used = std::min(w, total);
        auto cx = x + w - used;
        wp = w - used;
        if (total >= 1)
            wp -= std::min(wp, 10);
        // The caption ends where the pills do, since the knobs begin at the caption's height and
        // would otherwise cover it.
        captionArea.setWidth(wp);

        // Level with the knobs' dials, which sit between their captions and values.
        const auto dialH = h - 2 - KnobWidget::captionHeight - KnobWidget::valueHeight;
        // Centres the toggle, 24 high, on the dial area.
        const auto toggleY = y + KnobWidget::captionHeight + (dialH - 24) / 2;
        auto free = used;
        for (size_t k = 0; k < row.size(); ++k)
        {
            // Slots are handed out from the left, so when space runs short the later controls
            // shrink first.
            const auto sw = std::min(free, slots[k]);
            if (row[k].isToggle)
                row[k].toggle->setBounds(cx + (sw - 74) / 2, toggleY, 74, 24);
            else // from the caption row down: the value under the knob costs no size of the knob itself
                row[k].knob->setBounds(cx, y, sw, std::max(h - 2, 0));
            cx += sw;
            free -= sw;
        }
    }

    // Measured before placing, as the number of lines depends on the width left. The block is
    // centred below the caption and then lifted by 10: restH = 80 and ph = 24 put it at top + 18.
    const auto ph = std::min(pills.layoutPills(wp, false), restH);
    pills.setBounds(x, top + (restH - ph) / 2 - 10, wp, ph);
}

void PresetPanel::paintBackdrop(juce::Graphics& g) const
{
    drawSectionHeader(g, getLocalBounds().toFloat(), "MODES", {});

    // The line is placed from the caption's left edge but sized from the panel, because the
    // caption's own width shrinks with the controls. With dx = 14 and a width of 400 it runs from
    // 12 to 388.
    const auto dx = distortionCaptionArea.getX();
    const auto dy = distortionCaptionArea.getY();
    g.setColour(separatorColour);
    g.fillRect(dx - 2, dy - 5, getWidth() - 2 * dx + 4, 1);

    g.setColour(Palette::textDim);
    g.setFont(captionFont());
    g.drawText("TREATMENT", treatmentCaptionArea, juce::Justification::centredLeft, true);
    g.drawText("DISTORTION", distortionCaptionArea, juce::Justification::centredLeft, true);
}
