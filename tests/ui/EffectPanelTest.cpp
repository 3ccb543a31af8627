/*
 * Tests the effect panels' controls, layout and dimming against a real processor. A fixture builds
 * panels from the standard descriptions and owns them next to the processor they are bound to, so
 * a test can work from either end: set a parameter and read the control, or work the control and
 * read the parameter. Parameter values stay in the fixture's processor while a test runs, so later
 * passes of a loop start from what earlier ones left. Layout tests compare bounds with fixed
 * numbers, and the contrast test measures pixels of a rendered snapshot.
 */
#include "PanelTestSupport.h"

#include "core/TessarineProcessor.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/EffectPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PanelTestSupport;

namespace
{
enum PanelIndex
{
    reverbPanel = 0,
    delayPanel = 1,
    distortionPanel = 2
};

class EffectPanelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto& panel : panels)
            panel->setLookAndFeel(nullptr);
        panels.clear();
    }

    // The fixture keeps ownership. Each panel is its own heap object, so the returned reference
    // stays valid when the vector grows, until the panel is removed. Setting the bounds gives
    // every panel the same 371 x 150 start size.
    EffectPanel& make(int index, TessarineProcessor& owner)
    {
        panels.push_back(
            std::make_unique<EffectPanel>(owner, EffectPanel::standardPanels()[static_cast<size_t>(index)]));
        auto& panel = *panels.back();
        panel.setLookAndFeel(&lookAndFeel);
        panel.setBounds(735, 98, 371, 150);
        return panel;
    }

    EffectPanel& make(int index) { return make(index, processor); }

    static std::vector<juce::String> visibleCaptions(EffectPanel& panel)
    {
        std::vector<juce::String> captions;
        for (int k = 0; k < panel.getNumKnobs(); ++k)
            if (panel.getKnob(k).isVisible())
                captions.push_back(panel.getKnob(k).label.getText());
        return captions;
    }

    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    // Declared last and so destroyed first: the panels refer to the processor and the
    // look-and-feel above.
    std::vector<std::unique_ptr<EffectPanel>> panels;
};

// There is no range check: index has to be 0, 1 or 2, in the order of PanelIndex.
const char* onParameterOf(int index)
{
    static const char* ids[]{"fx_reverb_on", "fx_delay_on", "fx_drive_on"};
    return ids[index];
}
} // namespace

TEST_F(EffectPanelTest, StandardPanelsBuildTheirControls)
{
    struct Case
    {
        const char* title;
        std::vector<juce::String> knobCaptions;
        juce::StringArray choices;
        bool hasSync;
    };
    const Case cases[]{
        {"REVERB", {"SIZE", "DAMP", "MIX"}, {"Plate", "Hall", "NonLinear", "Gated"}, false},
        {"DELAY", {"TIME", "NOTE", "FEEDBACK", "MIX"}, {}, true},
        {"DISTORTION", {"DRIVE", "TONE", "MIX"}, {}, false},
    };
    ASSERT_EQ(EffectPanel::standardPanels().size(), std::size(cases));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.title);
        auto& panel = make(i);
        EXPECT_EQ(panel.getTitle(), c.title);
        EXPECT_EQ(panel.getOnButton().getButtonText(), "ON");
        EXPECT_TRUE(panel.isParentOf(&panel.getOnButton()));

        // This counts hidden knobs too: the delay panel has four, TIME and NOTE both among them,
        // though only one of the two shows at a time.
        ASSERT_EQ(panel.getNumKnobs(), static_cast<int>(c.knobCaptions.size()));
        for (int k = 0; k < panel.getNumKnobs(); ++k)
        {
            EXPECT_EQ(panel.getKnob(k).label.getText(), c.knobCaptions[static_cast<size_t>(k)]);
            EXPECT_EQ(panel.getKnob(k).slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        }

        const auto hasChoice = !c.choices.isEmpty();
        // The getters return a choice box and a sync button for every panel; a panel that does not
        // use them must neither hold them as children nor show them.
        EXPECT_EQ(panel.isParentOf(&panel.getChoiceBox()), hasChoice);
        EXPECT_EQ(panel.getChoiceBox().isVisible(), hasChoice);
        ASSERT_EQ(panel.getChoiceBox().getNumItems(), c.choices.size());
        for (int k = 0; k < c.choices.size(); ++k)
        {
            EXPECT_EQ(panel.getChoiceBox().getItemText(k), c.choices[k]);
            // Ids run from 1 because a JUCE combo box uses 0 for no selection, so Plate at index 0
            // has id 1.
            EXPECT_EQ(panel.getChoiceBox().getItemId(k), k + 1);
        }

        EXPECT_EQ(panel.isParentOf(&panel.getSyncButton()), c.hasSync);
        EXPECT_EQ(panel.getSyncButton().isVisible(), c.hasSync);
        if (c.hasSync)
        {
            EXPECT_EQ(panel.getSyncButton().getButtonText(), "SYNC");
        }
    }
}

TEST_F(EffectPanelTest, HeaderControlsSitInTheTitleRow)
{
    struct Case
    {
        int panel;
        int width;
        juce::Rectangle<int> on;
        juce::Rectangle<int> choice; // empty when the panel has none
        juce::Rectangle<int> sync;
    };
    // Header controls keep their distance from the right edge. At width 371 the ON button ends at
    // 297 + 62 = 359, 12 short of it, and the box or sync button ends at 289, 8 before ON. At
    // width 500 everything moves right by 129, as in 297 + 129 = 426.
    const Case cases[]{
        {reverbPanel, 371, {297, 8, 62, 24}, {193, 8, 96, 24}, {}},
        {delayPanel, 371, {297, 8, 62, 24}, {}, {223, 8, 66, 24}},
        {distortionPanel, 371, {297, 8, 62, 24}, {}, {}},
        {reverbPanel, 500, {426, 8, 62, 24}, {322, 8, 96, 24}, {}},
        {delayPanel, 500, {426, 8, 62, 24}, {}, {352, 8, 66, 24}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.panel) + " at " + juce::String(c.width));
        auto& panel = make(c.panel);
        panel.setSize(c.width, 150);
        EXPECT_EQ(panel.getOnButton().getBounds(), c.on);
        if (!c.choice.isEmpty())
        {
            EXPECT_EQ(panel.getChoiceBox().getBounds(), c.choice);
        }
        if (!c.sync.isEmpty())
        {
            EXPECT_EQ(panel.getSyncButton().getBounds(), c.sync);
        }
    }
}

TEST_F(EffectPanelTest, KnobsFollowTheHostAndSetTheParameters)
{
    struct Case
    {
        int panel;
        int knob;
        const char* id;
    };
    const Case cases[]{
        {reverbPanel, 0, "fx_reverb_size"},    {reverbPanel, 1, "fx_reverb_damp"},
        {reverbPanel, 2, "fx_reverb_mix"},     {delayPanel, 0, "fx_delay_time"},
        {delayPanel, 1, "fx_delay_div"},       {delayPanel, 2, "fx_delay_fb"},
        {delayPanel, 3, "fx_delay_mix"},       {distortionPanel, 0, "fx_drive"},
        {distortionPanel, 1, "fx_drive_tone"}, {distortionPanel, 2, "fx_drive_mix"},
    };
    std::vector<EffectPanel*> built;
    for (int i = 0; i < 3; ++i)
        built.push_back(&make(i));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto& slider = built[static_cast<size_t>(c.panel)]->getKnob(c.knob).slider;
        // The two directions use different points, 0.8 and 0.15, so the second check cannot pass
        // on the value the host left behind.
        const auto hostValue = plainAt(processor.parameterState(), c.id, 0.8f);
        TestSupport::setParameter(processor, c.id, hostValue);
        EXPECT_NEAR(slider.getValue(), hostValue, 1e-3);
        const auto userValue = plainAt(processor.parameterState(), c.id, 0.15f);
        // Synchronous notification runs the slider's listeners before setValue returns, so the
        // parameter can be read on the next line.
        slider.setValue(userValue, juce::sendNotificationSync);
        EXPECT_NEAR(TestSupport::getParameter(processor, c.id), userValue, 1e-3);
    }
}

TEST_F(EffectPanelTest, TogglesAndTypeBoxFollowTheHostAndSetTheParameters)
{
    std::vector<EffectPanel*> built;
    for (int i = 0; i < 3; ++i)
        built.push_back(&make(i));
    struct Case
    {
        juce::Button& button;
        const char* id;
    };
    const Case cases[]{{built[reverbPanel]->getOnButton(), "fx_reverb_on"},
                       {built[delayPanel]->getOnButton(), "fx_delay_on"},
                       {built[delayPanel]->getSyncButton(), "fx_delay_sync"},
                       {built[distortionPanel]->getOnButton(), "fx_drive_on"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Ending on 0 leaves each toggle off, which the clicks below rely on: the first must give
        // 1 and the second 0.
        for (const auto value : {1.0f, 0.0f})
        {
            TestSupport::setParameter(processor, c.id, value);
            EXPECT_EQ(c.button.getToggleState(), value > 0.5f);
        }
        clickToggle(c.button);
        EXPECT_EQ(TestSupport::getParameter(processor, c.id), 1.0f);
        clickToggle(c.button);
        EXPECT_EQ(TestSupport::getParameter(processor, c.id), 0.0f);
    }

    auto& box = built[reverbPanel]->getChoiceBox();
    for (int type = 0; type < 4; ++type)
    {
        TestSupport::setParameter(processor, "fx_reverb_type", static_cast<float>(type));
        EXPECT_EQ(box.getSelectedId(), type + 1);
    }
    // The box shows type 3 after the loop above, so counting down makes types 2, 1 and 0 real
    // changes that have to come from the box.
    for (int type = 3; type >= 0; --type)
    {
        box.setSelectedId(type + 1, juce::sendNotificationSync);
        EXPECT_EQ(TestSupport::getParameter(processor, "fx_reverb_type"), static_cast<float>(type));
    }
}

TEST_F(EffectPanelTest, DelaySyncSwapsTimeForNote)
{
    for (const auto byClick : {true, false})
    {
        SCOPED_TRACE(byClick ? "click" : "automation");
        auto& panel = make(delayPanel);
        auto& sync = panel.getSyncButton();
        // A click flips the button, so it is sent only when the state differs from the one wanted;
        // the parameter route can simply write the value.
        const auto setSync = [&](bool on)
        {
            if (byClick)
            {
                if (sync.getToggleState() != on)
                    clickToggle(sync);
            }
            else
                TestSupport::setParameter(processor, "fx_delay_sync", on ? 1.0f : 0.0f);
        };

        struct Step
        {
            bool sync;
            std::vector<juce::String> visible;
        };
        // Off, on, off checks the swap both ways: TIME has to come back, not just give way to
        // NOTE.
        for (const auto& step :
             {Step{false, {"TIME", "FEEDBACK", "MIX"}}, Step{true, {"NOTE", "FEEDBACK", "MIX"}},
              Step{false, {"TIME", "FEEDBACK", "MIX"}}})
        {
            setSync(step.sync);
            EXPECT_EQ(TestSupport::getParameter(processor, "fx_delay_sync"), step.sync ? 1.0f : 0.0f);
            ASSERT_EQ(visibleCaptions(panel), step.visible);
            // Three knobs share the 351-unit row: 117 each, from x = 10.
            int x = 10;
            for (int k = 0; k < panel.getNumKnobs(); ++k)
            {
                auto& knob = panel.getKnob(k);
                // A hidden knob takes no slot: x stays put, so NOTE lands at x = 10, where TIME
                // was.
                if (!knob.isVisible())
                    continue;
                EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(x, 36, 117, 108)) << knob.label.getText();
                x += 117;
            }
        }
        // Removes this pass's panel, detached from the look-and-feel as in TearDown, so the
        // automation pass starts with a new one.
        panels.back()->setLookAndFeel(nullptr);
        panels.pop_back();
    }
}

TEST_F(EffectPanelTest, KnobRowSharesTheWidthEquallyFromTheLeft)
{
    struct Case
    {
        int panel;
        int width;
        int height;
        int slot;
        int knobHeight;
    };
    // A slot is (width - 20) / 3 rounded down and the knob height is the panel's minus 42, neither
    // below 0. Width 100 gives 80 / 3 = 26 with 2 units left over at the right; width 19 gives -1,
    // so 0. Height 60 gives 18 and height 20 gives 0.
    const Case cases[]{
        {reverbPanel, 371, 150, 117, 108}, {distortionPanel, 500, 200, 160, 158},
        {reverbPanel, 100, 60, 26, 18},    {distortionPanel, 19, 150, 0, 108},
        {reverbPanel, 0, 0, 0, 0},         {delayPanel, 10, 20, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.panel) + " " + juce::String(c.width) + "x" + juce::String(c.height));
        auto& panel = make(c.panel);
        panel.setSize(c.width, c.height);
        int x = 10;
        for (int k = 0; k < panel.getNumKnobs(); ++k)
        {
            auto& knob = panel.getKnob(k);
            if (!knob.isVisible())
                continue;
            EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(x, 36, c.slot, c.knobHeight));
            x += c.slot;
        }
        // Degenerate sizes must paint without failing.
        juce::Image canvas(juce::Image::ARGB, 400, 200, true);
        juce::Graphics g(canvas);
        panel.paintEntireComponent(g, false);
    }
}

TEST_F(EffectPanelTest, OffDimsTheKnobsOnly)
{
    for (int i = 0; i < 3; ++i)
        for (const auto byClick : {true, false})
        {
            SCOPED_TRACE(juce::String(onParameterOf(i)) + (byClick ? " click" : " automation"));
            auto& panel = make(i);
            // The sequence ends on off, so the next pass over the same parameter begins with a
            // real change.
            for (const auto on : {true, false, true, false})
            {
                if (byClick)
                {
                    if (panel.getOnButton().getToggleState() != on)
                        clickToggle(panel.getOnButton());
                }
                else
                {
                    TestSupport::setParameter(processor, onParameterOf(i), on ? 1.0f : 0.0f);
                }
                EXPECT_EQ(TestSupport::getParameter(processor, onParameterOf(i)), on ? 1.0f : 0.0f);
                for (int k = 0; k < panel.getNumKnobs(); ++k)
                    EXPECT_FLOAT_EQ(panel.getKnob(k).getAlpha(), on ? 1.0f : EffectPanel::offAlpha);
                EXPECT_FLOAT_EQ(panel.getOnButton().getAlpha(), 1.0f);
                EXPECT_FLOAT_EQ(panel.getSyncButton().getAlpha(), 1.0f);
                EXPECT_FLOAT_EQ(panel.getChoiceBox().getAlpha(), 1.0f);
            }
        }
}

// A switched-off stage's captions stay readable: at least 3:1 against the panel.
TEST_F(EffectPanelTest, DimmedCaptionsKeepThreeToOneContrast)
{
    auto& panel = make(0);
    TestSupport::setParameter(processor, onParameterOf(0), 0.0f);
    // Without this the ratio could be measured on undimmed captions and pass for the wrong reason.
    ASSERT_FLOAT_EQ(panel.getKnob(0).getAlpha(), EffectPanel::offAlpha);
    // At three times the size the glyphs have whole pixels of their full colour.
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, 3.0f);
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](juce::Colour c)
    {
        const auto linear = [](juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    for (int k = 0; k < panel.getNumKnobs(); ++k)
    {
        auto& knob = panel.getKnob(k);
        // Label bounds are relative to the knob, so the knob's position is added to get panel
        // coordinates, then all is scaled by 3 to match the snapshot. The first knob, at (10, 36),
        // starts at pixel (30, 108).
        const auto area = (knob.label.getBounds() + knob.getPosition()) * 3;
        const auto background = image.getPixelAt(area.getX() + 1, area.getY() + 1);
        double brightest = 0.0;
        // Glyph edges blend with the panel, so the brightest pixel stands for the text colour.
        // This holds for captions lighter than their background.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = std::max(brightest, luminance(image.getPixelAt(x, y)));
        // The WCAG contrast ratio, lighter over darker. With a background luminance of 0.01 the
        // caption needs at least 3 x 0.06 - 0.05 = 0.13.
        EXPECT_GE((brightest + 0.05) / (luminance(background) + 0.05), 3.0) << knob.label.getText();
    }
}

TEST_F(EffectPanelTest, RestoredStateSetsTheDimming)
{
    const auto descriptions = EffectPanel::standardPanels();
    for (int i = 0; i < 3; ++i)
        for (const auto savedOn : {false, true})
        {
            SCOPED_TRACE(juce::String(onParameterOf(i)) + (savedOn ? " saved on" : " saved off"));
            TessarineProcessor source;
            TestSupport::setParameter(source, onParameterOf(i), savedOn ? 1.0f : 0.0f);
            juce::MemoryBlock state;
            source.getStateInformation(state);

            // An open panel follows the restore.
            TessarineProcessor target;
            // Starts from the opposite of the saved state, so the restore has to change both the
            // button and the dimming.
            TestSupport::setParameter(target, onParameterOf(i), savedOn ? 0.0f : 1.0f);
            EffectPanel open(target, descriptions[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(open.getKnob(0).getAlpha(), savedOn ? EffectPanel::offAlpha : 1.0f);
            target.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            EXPECT_EQ(open.getOnButton().getToggleState(), savedOn);
            for (int k = 0; k < open.getNumKnobs(); ++k)
                EXPECT_FLOAT_EQ(open.getKnob(k).getAlpha(), savedOn ? 1.0f : EffectPanel::offAlpha);

            // A panel opened after the restore starts that way.
            EffectPanel opened(target, descriptions[static_cast<size_t>(i)]);
            for (int k = 0; k < opened.getNumKnobs(); ++k)
                EXPECT_FLOAT_EQ(opened.getKnob(k).getAlpha(), savedOn ? 1.0f : EffectPanel::offAlpha);
        }
}

TEST_F(EffectPanelTest, ChoiceThatIsNotAChoiceParameterLeavesAnEmptyBox)
{
    // Names fx_reverb_size, a knob's parameter in the standard reverb panel, as the choice. The
    // box must still be shown and placed as it is there, only without items.
    EffectPanel panel(processor, "ODD", "fx_reverb_on", {{"fx_reverb_mix", "MIX", EffectPanel::always}},
                      "fx_reverb_size", {});
    panel.setSize(371, 150);
    EXPECT_TRUE(panel.isParentOf(&panel.getChoiceBox()));
    EXPECT_TRUE(panel.getChoiceBox().isVisible());
    EXPECT_EQ(panel.getChoiceBox().getNumItems(), 0);
    EXPECT_EQ(panel.getChoiceBox().getBounds(), juce::Rectangle<int>(193, 8, 96, 24));
    TestSupport::setParameter(processor, "fx_reverb_size", 0.9f);
    // Moving the parameter must not select anything: 0 is the combo box's id for no selection.
    EXPECT_EQ(panel.getChoiceBox().getSelectedId(), 0);
}
