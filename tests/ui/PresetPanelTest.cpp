/*
 * Drives a real PresetPanel on a live TessarineProcessor and checks both directions: parameter
 * changes must show up in the panel, and pill, knob, toggle and reset actions must reach the
 * parameters. One table of modes supplies the expected controls to most of the tests, which
 * rebuild the layout arithmetic themselves and compare it with the components' bounds. Each test
 * gets a fresh processor and panel, so it starts from the defaults, Raw and None. Mode changes go
 * through the parameters before any bounds, visibility or pixels are read.
 */
#include "PanelTestSupport.h"

#include "core/TessarineProcessor.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/KnobWidget.h"
#include "ui/PresetPanel.h"
#include "ui/UiFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace PanelTestSupport;
using Half = PresetPanel::Half;

namespace
{
// Every mode of both halves with its expected controls, as the user sees them left to right.
struct ModeCase
{
    Half half;
    // The plain value of the half's choice parameter. 0 is Raw for the treatment and None for the
    // distortion, and neither has controls.
    int mode;
    std::vector<std::pair<const char*, const char*>> controls; // caption, parameter ID
};

const std::vector<ModeCase>& allModes()
{
    // Built on the first call and kept for the whole run, so the returned reference and the
    // entries reached through it stay valid. The order inside each row matters, because the layout
    // test compares captions and positions index by index.
    static const std::vector<ModeCase> modes{
        {Half::treatment, 0, {}},
        {Half::treatment, 1, {{"BRIGHT", "gray_bright"}, {"CONTRAST", "gray_contrast"}}},
        {Half::treatment, 2, {{"THRESHOLD", "dither_threshold"}, {"SPREAD", "dither_spread"}}},
        {Half::treatment, 3, {{"DOT SIZE", "half_dot"}, {"ANGLE", "half_angle"}}},
        {Half::treatment, 4, {{"CHAR SIZE", "ascii_size"}, {"INVERT", "ascii_invert"}}},
        {Half::treatment, 5, {{"LEVELS", "poster_levels"}}},
        {Half::treatment, 6, {{"STRENGTH", "edge_strength"}, {"INVERT", "edge_invert"}}},
        {Half::distortion, 0, {}},
        {Half::distortion, 1, {{"LOCALITY", "shuffle_locality"}, {"SEED", "dist_seed"}}},
        {Half::distortion, 2, {{"RANGE", "shift_range"}, {"LOCK AXIS", "shift_lock"}, {"SEED", "dist_seed"}}},
        {Half::distortion, 3, {{"H ONLY", "mirror_h"}, {"V ONLY", "mirror_v"}}},
        {Half::distortion, 4, {{"FADE", "dissolve_fade"}, {"SEED", "dist_seed"}}},
        {Half::distortion, 5, {{"SEED", "dist_seed"}}},
        {Half::distortion,
         6,
         {{"BANDS", "glitch_bands"}, {"CORRUPT", "glitch_corrupt"}, {"SEED", "dist_seed"}}},
        {Half::distortion, 7, {}},
    };
    return modes;
}

const char* modeParameter(Half half)
{
    return half == Half::treatment ? "treatment" : "distortion";
}

// A knob's slot: its caption's width plus 8, at least 54; a toggle's is 78.
int slotWidth(const PresetPanel::ControlView& control)
{
    // A toggle's text does not affect its slot: the 74 wide button plus 2 on either side.
    if (control.isToggle)
        return 78;
    juce::GlyphArrangement glyphs;
    // The font must match the one the panel measures with, or every expected knob position shifts.
    glyphs.addLineOfText(makeUiFont(10.5f, juce::Font::bold), control.caption, 0.0f, 0.0f);
    // The width is rounded up before the 8 is added. A caption 50.3 wide takes 51 + 8 = 59, while
    // one 40.2 wide gives 49 and is raised to 54. The -1 asks for all the glyphs.
    return std::max(static_cast<int>(std::ceil(glyphs.getBoundingBox(0, -1, true).getWidth())) + 8, 54);
}

// Owns the processor and the look and feel beside the panel. Both are declared before the panel
// because it uses them for its whole life.
class PresetPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<PresetPanel>(processor);
        panel->setLookAndFeel(&lookAndFeel);
        // The expected numbers below follow from this size: a margin of 14 on each side leaves 711
        // - 28 = 683 for a row, whose right edge is at x = 697. The position 14, 436 plays no
        // part, since child bounds are relative to the panel.
        panel->setBounds(14, 436, 711, 196);
    }

    void TearDown() override
    {
        // JUCE expects a component to let go of its look and feel before that object is destroyed,
        // so it is detached while both still exist.
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    PillGroup& pillsOf(Half half)
    {
        return half == Half::treatment ? panel->getTreatmentPills() : panel->getDistortionPills();
    }

    // Every row control of both halves that is currently visible.
    std::vector<juce::Component*> visibleControls()
    {
        std::vector<juce::Component*> result;
        // Walks the rows of all modes, not just the chosen ones, so a control left showing by an
        // earlier mode is counted too. isVisible reads the component's own flag, which works
        // although the panel is never put on a screen.
        for (const auto& m : allModes())
            for (const auto& c : panel->getRowControls(m.half, m.mode))
                if (c.component->isVisible())
                    result.push_back(c.component);
        return result;
    }

    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    std::unique_ptr<PresetPanel> panel;
};
} // namespace

TEST_F(PresetPanelTest, RawWithNoneShowsOnlyThePillsAcrossEachHalf)
{
    // No parameter has been set yet, so this also pins the defaults of both choices to 0.
    EXPECT_TRUE(visibleControls().empty());
    EXPECT_EQ(panel->getCaptionArea(Half::treatment), juce::Rectangle<int>(14, 32, 683, 16));
    EXPECT_EQ(panel->getCaptionArea(Half::distortion), juce::Rectangle<int>(14, 110, 683, 16));
    EXPECT_EQ(panel->getTreatmentPills().getBounds(), juce::Rectangle<int>(14, 57, 683, 24));
    EXPECT_EQ(panel->getDistortionPills().getBounds(), juce::Rectangle<int>(14, 135, 683, 24));
    EXPECT_EQ(panel->getResetButton().getBounds(), juce::Rectangle<int>(635, 6, 62, 22));
    // No pill for "None"; the lit treatment pill is Raw.
    ASSERT_EQ(panel->getDistortionPills().getPills().size(), 7);
    // Index 0 is choice 1 here, whereas index 0 of the treatment pills is choice 0. The pill click
    // test has to allow for that shift.
    EXPECT_EQ(panel->getDistortionPills().getPills()[0]->getButtonText(), "Shuffle");
    EXPECT_TRUE(panel->getTreatmentPills().getPills()[0]->getToggleState());
}

TEST_F(PresetPanelTest, EachModeShowsItsControlsPackedAgainstTheRightEdge)
{
    for (const auto& m : allModes())
    {
        SCOPED_TRACE(juce::String(modeParameter(m.half)) + " " + juce::String(m.mode));
        // The host picks the mode; the other half stays at its default.
        TestSupport::setParameter(processor, "treatment",
                                  m.half == Half::treatment ? static_cast<float>(m.mode) : 0.0f);
        // Both choices are written on every pass, so the mode left by the previous pass cannot add
        // controls to this one.
        TestSupport::setParameter(processor, "distortion",
                                  m.half == Half::distortion ? static_cast<float>(m.mode) : 0.0f);

        const auto row = panel->getRowControls(m.half, m.mode);
        ASSERT_EQ(row.size(), m.controls.size());
        const auto visible = visibleControls();
        // The visible list covers both halves, so equal sizes mean the other half shows nothing.
        // It also means each mode has its own seed knob: a single shared one would be counted once
        // for each of its five rows.
        ASSERT_EQ(visible.size(), row.size());

        const auto halfTop = m.half == Half::treatment ? 32 : 110;
        const auto top = halfTop + 16;
        const auto restH = 62;
        // Knobs from the caption row down, toggles level with their dials (14 below the top, 46 high).
        const auto toggleY = halfTop + 14 + (46 - 24) / 2;
        int total = 0;
        for (const auto& c : row)
            total += slotWidth(c);
        // The row is packed to the right, so its start is found by stepping back from 697 by the
        // sum of the slots. Two toggles take 156 and start at 541.
        auto cx = 14 + 683 - total;
        for (size_t k = 0; k < row.size(); ++k)
        {
            const auto& c = row[k];
            SCOPED_TRACE(c.caption);
            EXPECT_EQ(c.caption, m.controls[k].first);
            EXPECT_EQ(c.parameterId, m.controls[k].second);
            EXPECT_TRUE(c.component->isVisible());
            const auto slot = slotWidth(c);
            // A toggle is centred in its slot, 2 in from the left, while a knob fills its slot
            // from the caption row down.
            const auto expected = c.isToggle ? juce::Rectangle<int>(cx + (slot - 74) / 2, toggleY, 74, 24)
                                             : juce::Rectangle<int>(cx, halfTop, slot, 76);
            EXPECT_EQ(c.component->getBounds(), expected);
            cx += slot;
        }
        // A gap of 10 separates the pills from the first control. With no controls there is no gap
        // and the pills take the full row.
        const auto pillWidth = total > 0 ? 683 - total - 10 : 683;
        auto& pills = pillsOf(m.half);
        EXPECT_EQ(pills.getWidth(), pillWidth);
        EXPECT_EQ(pills.getX(), 14);
        // The height the pills need at this width depends on how they wrap, and it is capped at
        // the 62 available.
        const auto ph = std::min(pills.layoutPills(pillWidth, false), restH);
        // The pills are centred in the space below the caption and then raised by 10. One line of
        // 24 in the lower half gives 126 + 19 - 10 = 135, the same y as the toggles.
        EXPECT_EQ(pills.getBounds(), juce::Rectangle<int>(14, top + (restH - ph) / 2 - 10, pillWidth, ph));
    }
}

TEST_F(PresetPanelTest, ShuffleToMirrorSwapsKnobsForCentredToggles)
{
    TestSupport::setParameter(processor, "distortion", 1.0f);
    // These views are kept across the mode change below. Their components must be hidden rather
    // than deleted for the later checks to read them.
    const auto shuffle = panel->getRowControls(Half::distortion, 1);
    ASSERT_EQ(shuffle.size(), 2u);
    EXPECT_TRUE(shuffle[0].component->isVisible());
    EXPECT_TRUE(shuffle[1].component->isVisible());

    TestSupport::setParameter(processor, "distortion", 3.0f);
    EXPECT_FALSE(shuffle[0].component->isVisible());
    EXPECT_FALSE(shuffle[1].component->isVisible());
    const auto mirror = panel->getRowControls(Half::distortion, 3);
    ASSERT_EQ(mirror.size(), 2u);
    // The two slots of 78 start at 541 and 619, and centring adds 2 to each, giving 543 and 621.
    EXPECT_EQ(mirror[0].component->getBounds(), juce::Rectangle<int>(543, 135, 74, 24));
    EXPECT_EQ(mirror[1].component->getBounds(), juce::Rectangle<int>(621, 135, 74, 24));
    EXPECT_EQ(dynamic_cast<juce::ToggleButton*>(mirror[0].component)->getButtonText(), "H ONLY");
    EXPECT_EQ(dynamic_cast<juce::ToggleButton*>(mirror[1].component)->getButtonText(), "V ONLY");
    // 683 less the 156 of the toggles and the gap of 10.
    EXPECT_EQ(panel->getDistortionPills().getWidth(), 517);
}

TEST_F(PresetPanelTest, ControlsFollowTheHostAndSetTheParameters)
{
    // Counts the rows in which each parameter appears, keyed by its ID.
    std::map<juce::String, int> seen;
    for (const auto& m : allModes())
        for (const auto& c : panel->getRowControls(m.half, m.mode))
        {
            // No mode is chosen in this test, so the controls are exercised while hidden. Their
            // link to the parameters must not depend on being shown.
            SCOPED_TRACE(c.caption + " " + c.parameterId);
            ++seen[c.parameterId];
            if (c.isToggle)
            {
                auto* toggle = dynamic_cast<juce::ToggleButton*>(c.component);
                ASSERT_NE(toggle, nullptr);
                EXPECT_EQ(toggle->getButtonText(), c.caption);
                TestSupport::setParameter(processor, c.parameterId, 1.0f);
                EXPECT_TRUE(toggle->getToggleState());
                TestSupport::setParameter(processor, c.parameterId, 0.0f);
                EXPECT_FALSE(toggle->getToggleState());
                // The parameter was just left at 0, so the first click must turn it on and the
                // second must turn it off again.
                clickToggle(*toggle);
                EXPECT_EQ(TestSupport::getParameter(processor, c.parameterId), 1.0f);
                clickToggle(*toggle);
                EXPECT_EQ(TestSupport::getParameter(processor, c.parameterId), 0.0f);
            }
            else
            {
                auto* knob = dynamic_cast<KnobWidget*>(c.component);
                ASSERT_NE(knob, nullptr);
                EXPECT_EQ(knob->label.getText(), c.caption);
                // Two different points of the range are used, 0.7 from the host and 0.2 from the
                // user, so the second check cannot pass on the value left by the first.
                const auto hostValue = plainAt(processor.parameterState(), c.parameterId, 0.7f);
                TestSupport::setParameter(processor, c.parameterId, hostValue);
                EXPECT_NEAR(knob->slider.getValue(), hostValue, 1e-3);
                const auto userValue = plainAt(processor.parameterState(), c.parameterId, 0.2f);
                // The synchronous notification runs the slider's listeners before setValue
                // returns, so the parameter can be read on the next line.
                knob->slider.setValue(userValue, juce::sendNotificationSync);
                EXPECT_NEAR(TestSupport::getParameter(processor, c.parameterId), userValue, 1e-3);
            }
        }
    // Twenty controls for twenty parameters, the seed shown in five rows.
    EXPECT_EQ(seen.size(), 20u);
    // Read after the size check on purpose: operator[] would insert a missing ID and so change the
    // size.
    EXPECT_EQ(seen["dist_seed"], 5);
}

TEST_F(PresetPanelTest, EverySeedKnobShowsTheOneSeed)
{
    TestSupport::setParameter(processor, "dist_seed", 42.0f);
    int knobs = 0;
    // Mode 3 falls in this range but has no seed, which leaves modes 1, 2, 4, 5 and 6.
    for (int mode = 1; mode <= 6; ++mode)
        for (const auto& c : panel->getRowControls(Half::distortion, mode))
            if (c.parameterId == "dist_seed")
            {
                ++knobs;
                EXPECT_EQ(dynamic_cast<KnobWidget*>(c.component)->slider.getValue(), 42.0) << "mode " << mode;
            }
    // Without this count the test would pass if no row contained a seed knob.
    EXPECT_EQ(knobs, 5);
}

// As on the effect panels, every knob shows its value as text under its dial, in the parameter's own words,
// without being hovered; the dial keeps the size it had before, and the caption beside it steps aside.
TEST_F(PresetPanelTest, EveryKnobShowsItsValueUnderItsDial)
{
    TestSupport::setParameter(processor, "dist_seed", 4321.0f);
    for (const auto& m : allModes())
    {
        SCOPED_TRACE(juce::String(modeParameter(m.half)) + " " + juce::String(m.mode));
        // The mode must be chosen before the snapshot, because hidden controls are not painted
        // into it.
        TestSupport::setParameter(processor, modeParameter(m.half), static_cast<float>(m.mode));
        const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
        for (const auto& c : panel->getRowControls(m.half, m.mode))
        {
            auto* knob = dynamic_cast<KnobWidget*>(c.component);
            // Toggles have no value text and are passed over.
            if (knob == nullptr)
                continue;
            SCOPED_TRACE(c.caption);
            const auto* parameter = processor.parameterState().getParameter(c.parameterId);
            const juce::Label* value = nullptr;
            // The slider's text box is a Label among its children, so it is found by type and
            // visibility.
            for (auto* child : knob->slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isVisible())
                    value = label;
            ASSERT_NE(value, nullptr) << "no value box";
            EXPECT_EQ(value->getText(), parameter->getCurrentValueAsText());
            EXPECT_GE(knob->slider.getHeight() - KnobWidget::valueHeight, 44) << "the dial shrank";

            // The label's bounds are relative to the slider, and the slider's to the knob. Adding
            // both positions turns them into panel coordinates, which are those of the snapshot.
            const auto strip = value->getBounds() + knob->slider.getPosition() + knob->getPosition();
            EXPECT_TRUE(juce::Rectangle<int>(0, 0, panel->getWidth(), panel->getHeight()).contains(strip));
            // A single thin digit ("4") has few fully lit pixels, fewer under JUCE 8's text rendering; an
            // empty strip has none.
            EXPECT_GT(countPixels(image, strip, [](juce::Colour px) { return px.getBrightness() > 0.4f; }), 3)
                << "the value is not drawn";
            // A knob starts at the same y as the caption row, so the caption area has to end to
            // the left of it.
            EXPECT_FALSE(panel->getCaptionArea(m.half).intersects(knob->getBounds()));
        }
        // Put back to 0 so that this half is empty while the other half is being checked.
        TestSupport::setParameter(processor, modeParameter(m.half), 0.0f);
    }
}

TEST_F(PresetPanelTest, PillClicks)
{
    struct Case
    {
        Half half;
        float start;
        // The choice the pill stands for, not its index in the group.
        int clickedChoice;
        float expected;
        // How many change gestures the click must begin: 0 when the choice stays as it is.
        int gestures;
    };
    const Case cases[]{
        {Half::distortion, 1.0f, 1, 0.0f, 1}, // the lit pill goes back to None
        {Half::distortion, 6.0f, 6, 0.0f, 1}, {Half::distortion, 1.0f, 3, 3.0f, 1},
        {Half::distortion, 0.0f, 7, 7.0f, 1}, {Half::treatment, 1.0f, 1, 1.0f, 0}, // the lit one stays
        {Half::treatment, 0.0f, 0, 0.0f, 0},  {Half::treatment, 0.0f, 6, 6.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(modeParameter(c.half)) + " " + juce::String(c.start) + " click " +
                     juce::String(c.clickedChoice));
        TestSupport::setParameter(processor, modeParameter(c.half), c.start);
        auto& pills = pillsOf(c.half);
        // The distortion group has no pill for 0, so choice 6 is found at index 5.
        const auto firstIndex = c.half == Half::treatment ? 0 : 1;
        // Created after the starting value is set, so it counts just the gestures of the click.
        GestureRecorder recorder(processor);
        // Calling the handler directly skips the button's own click handling. The lit states
        // checked below must therefore come from the panel following the parameter.
        pills.getPills()[c.clickedChoice - firstIndex]->onClick();
        EXPECT_EQ(TestSupport::getParameter(processor, modeParameter(c.half)), c.expected);
        EXPECT_EQ(recorder.begins, c.gestures);
        // For a distortion back at None the expected choice is 0 while the indices map to 1 to 7,
        // so every pill must be unlit.
        for (int k = 0; k < pills.getPills().size(); ++k)
            EXPECT_EQ(pills.getPills()[k]->getToggleState(), k + firstIndex == static_cast<int>(c.expected));
        // The controls shown are the chosen mode's, none for None.
        for (const auto& m : allModes())
        {
            if (m.half != c.half)
                continue;
            for (const auto& control : panel->getRowControls(m.half, m.mode))
            {
                // Seed knobs of the other modes must be hidden as well, although they share the
                // chosen mode's parameter.
                EXPECT_EQ(control.component->isVisible(), m.mode == static_cast<int>(c.expected));
            }
        }
    }
}

TEST_F(PresetPanelTest, ResetRestoresTheImageParametersAndNothingElse)
{
    EXPECT_EQ(panel->getResetButton().getButtonText(), "RESET");
    EXPECT_EQ(panel->getResetButton().getTooltip(), "Reset every image manipulation to its default");

    // Move every parameter away from its default.
    std::map<juce::String, float> moved;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        // Goes to whichever end of the normalised range is farther from the default: a default of
        // 0.3 moves to 1, one of 0.5 moves to 0.
        ranged->setValueNotifyingHost(ranged->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        // The value is read back rather than assumed, so the later comparison uses what the
        // parameter really holds.
        moved[ranged->getParameterID()] = ranged->getValue();
        ASSERT_NE(ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
    }
    // Shows that controls were out before the reset, which gives the empty check at the end its
    // meaning.
    ASSERT_FALSE(visibleControls().empty());

    // Starts after the moves above, so their notifications are not counted.
    GestureRecorder recorder(processor);
    panel->getResetButton().onClick();

    std::set<juce::String> imageIds(imageParameterIds.begin(), imageParameterIds.end());
    // A set drops duplicates, so a repeated ID would fail here. The 22 matches the twenty control
    // parameters plus the two mode choices.
    ASSERT_EQ(imageIds.size(), 22u);
    std::set<int> imageIndices;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        const auto id = ranged->getParameterID();
        SCOPED_TRACE(id);
        if (imageIds.count(id) > 0)
        {
            imageIndices.insert(p->getParameterIndex());
            EXPECT_FLOAT_EQ(ranged->getValue(), ranged->getDefaultValue());
        }
        else
        {
            // Exact equality is meant: the reset must not write to these parameters at all.
            EXPECT_EQ(ranged->getValue(), moved[id]);
        }
    }
    EXPECT_EQ(recorder.begins, 22);
    EXPECT_EQ(recorder.ends, 22);
    // Together with the count of 22 this means one gesture for each image parameter, with none
    // repeated and none for another parameter.
    EXPECT_EQ(recorder.begun, imageIndices);
    EXPECT_EQ(recorder.changed, imageIndices);
    // Back at Raw and None: only the pills.
    EXPECT_TRUE(visibleControls().empty());
}

TEST_F(PresetPanelTest, NarrowPanels)
{
    struct Case
    {
        int width;
        float distortion;
        // Whether the slots together are wider than the row, which leaves no room for pills.
        bool controlsOverflow;
    };
    const Case cases[]{{300, 2.0f, false}, {240, 6.0f, false}, {150, 6.0f, true}, {60, 2.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " wide, distortion " + juce::String(c.distortion));
        TestSupport::setParameter(processor, "distortion", c.distortion);
        panel->setSize(c.width, 196);
        // The same margins of 14 as at full size, so the four cases have rows of 272, 212, 122 and
        // 32.
        const auto w = c.width - 28;
        const auto row = panel->getRowControls(Half::distortion, static_cast<int>(c.distortion));
        int total = 0;
        for (const auto& control : row)
            total += slotWidth(control);
        // Checks the case's own premise first, since the slot widths depend on the measured
        // captions.
        ASSERT_EQ(total > w, c.controlsOverflow);

        const auto used = std::min(w, total);
        // When the controls overflow, used equals w and the row starts at the left margin, 14.
        auto cx = 14 + w - used;
        auto free = used;
        for (const auto& control : row)
        {
            SCOPED_TRACE(control.caption);
            // Slots are handed out from left to right until the width runs out. In the 60 wide
            // panel the first knob needs at least 54 and gets all 32, and the two slots after it
            // get 0.
            const auto sw = std::min(free, slotWidth(control));
            if (control.isToggle)
                EXPECT_EQ(control.component->getBounds(),
                          juce::Rectangle<int>(cx + (sw - 74) / 2, 135, 74, 24));
            else
                EXPECT_EQ(control.component->getBounds(), juce::Rectangle<int>(cx, 110, sw, 76));
            cx += sw;
            free -= sw;
        }
        // Cut or not, the slots end exactly at the right margin.
        EXPECT_EQ(cx, 14 + w);

        // Held at 0, because an overflowing row would otherwise give a negative width.
        const auto wp = std::max(w - total - 10, 0);
        auto& pills = panel->getDistortionPills();
        EXPECT_EQ(pills.getWidth(), wp);
        const auto ph = std::min(pills.layoutPills(wp, false), 62);
        EXPECT_EQ(pills.getBounds(), juce::Rectangle<int>(14, 126 + (62 - ph) / 2 - 10, wp, ph));
        if (!c.controlsOverflow)
        {
            // One line of pills is 24 high, so a larger height means at least two lines.
            EXPECT_GT(pills.layoutPills(wp, false), 24) << "the pills wrap beside the controls";
        }
    }
}

TEST_F(PresetPanelTest, PaintsCaptionsAndTheSeparator)
{
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
    const auto bright = [](juce::Colour c) { return c.getBrightness() > 0.4f; };
    for (const auto half : {Half::treatment, Half::distortion})
    {
        const auto area = panel->getCaptionArea(half);
        // The caption's text must show within the first 80 pixels, and nothing bright may follow
        // from 120 on. The area still spans the whole row here, as no controls are out.
        EXPECT_GT(countPixels(image, area.withWidth(80), bright), 20);
        EXPECT_EQ(countPixels(image, area.withTrimmedLeft(120), bright), 0);
    }
    // A faint line 5 above the DISTORTION caption, from x = 12 to w - 12.
    const auto lineY = panel->getCaptionArea(Half::distortion).getY() - 5;
    // 12 and 698 are the first and last pixels of the line in a panel 711 wide, since its end at
    // 699 is exclusive.
    for (const auto x : {12, 300, 698})
    {
        SCOPED_TRACE(x);
        // Compared with the pixel two rows higher, so the check measures the line's contrast and
        // not the background's own shade.
        EXPECT_GE(image.getPixelAt(x, lineY).getRed() - image.getPixelAt(x, lineY - 2).getRed(), 8);
    }
    // 8 and 702 lie just beyond the two ends, where the rows must look nearly alike.
    EXPECT_LT(std::abs(image.getPixelAt(8, lineY).getRed() - image.getPixelAt(8, lineY - 2).getRed()), 3);
    EXPECT_LT(std::abs(image.getPixelAt(702, lineY).getRed() - image.getPixelAt(702, lineY - 2).getRed()), 3);
}
