// Knobs and pills: bindings to their parameters, double-click defaults, pill selection and wrapping.
#include "support/TestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/HeaderKnob.h"
#include "ui/KnobWidget.h"
#include "ui/PillGroup.h"
#include "ui/UiFont.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using TestSupport::getParameter;
using TestSupport::setParameter;

// Tests knobs and pill groups against a live processor in both directions: a parameter set from
// outside must move the control, and a click or slider change must reach the parameter. Each test
// builds its controls on the fixture's processor, which is made afresh per test, and reads the
// outcome back through the parameter, the slider or litPill. Two pill tests also attach a host
// recorder to count change gestures. The layout tests compare bounds at given sizes, down to a
// knob with no area at all.
class ControlsTest : public ::testing::Test
{
protected:
    TessarineProcessor processor;
};

// Returns the index of the lit pill, or -1 when none is lit. The scan goes on past the first hit
// so that a second lit pill is reported as a failure; the later index is then returned.
int litPill(const PillGroup& group)
{
    int lit = -1;
    for (int i = 0; i < group.getPills().size(); ++i)
        if (group.getPills()[i]->getToggleState())
        {
            EXPECT_EQ(lit, -1) << "more than one pill lit";
            lit = i;
        }
    return lit;
}

TEST_F(ControlsTest, DistortionPillsHaveNoNonePillAndTheLitOneReturnsToNone)
{
    // The last two arguments are the first choice that gets a pill, 1, and the choice a click on
    // the lit pill returns to, 0. So pill i stands for choice i + 1: pill 2 sets 3, and 7 lights
    // pill 6.
    PillGroup group(processor.parameterState(), "distortion", choiceTexts(Param::distortion), 24, 1, 0);
    ASSERT_EQ(group.getPills().size(), choiceTexts(Param::distortion).size() - 1);
    EXPECT_EQ(group.getPills()[0]->getButtonText(), "Shuffle");
    EXPECT_EQ(group.getPills()[0]->getComponentID(), "pill");
    EXPECT_EQ(litPill(group), -1) << "None has no pill";

    // Created once the group exists, so the counts cover the clicks below. A begin and an end per
    // click make one complete gesture for the host.
    UiTestSupport::HostRecorder host(processor);
    const auto index = UiTestSupport::parameterIndex(processor, "distortion");
    group.getPills()[2]->onClick(); // what a click runs (JUCE delivers real clicks asynchronously)
    EXPECT_EQ(getParameter(processor, "distortion"), 3.0f);
    EXPECT_EQ(litPill(group), 2);
    EXPECT_EQ(host.begins[index], 1);
    EXPECT_EQ(host.ends[index], 1);

    group.getPills()[2]->onClick(); // the lit pill: back to None
    EXPECT_EQ(getParameter(processor, "distortion"), 0.0f);
    EXPECT_EQ(litPill(group), -1);
    EXPECT_EQ(host.begins[index], 2);

    setParameter(processor, "distortion", 7.0f); // a host change lights the right pill
    EXPECT_EQ(litPill(group), 6);
    setParameter(processor, "distortion", 0.0f);
    EXPECT_EQ(litPill(group), -1);
}

TEST_F(ControlsTest, APillGroupWithoutDeselectIgnoresClicksOnTheLitPill)
{
    // Here the pills start at choice 0, so pill index and parameter value are the same number, and
    // -1 means there is no choice to fall back to.
    PillGroup group(processor.parameterState(), "treatment", choiceTexts(Param::treatment), 24, 0, -1);
    setParameter(processor, "treatment", 4.0f);
    EXPECT_EQ(litPill(group), 4);

    // Created after setParameter, so that change is not in the counts and both totals must stay 0.
    UiTestSupport::HostRecorder host(processor);
    group.getPills()[4]->onClick();
    EXPECT_EQ(getParameter(processor, "treatment"), 4.0f);
    EXPECT_EQ(host.total(host.begins), 0) << "no gesture when nothing changes";
    EXPECT_EQ(host.total(host.changes), 0);
}

TEST_F(ControlsTest, PillsWrapWhenTheNextWouldCrossTheWidth)
{
    PillGroup group(processor.parameterState(), "treatment", choiceTexts(Param::treatment), 24, 0, -1);
    const auto font = makeUiFont(11.0f, juce::Font::bold);
    // Each pill is expected to be its text width, cut to whole pixels, plus 22. The rounding has
    // to match the control's, because a width one pixel short would push the second pill to the
    // next row.
    std::vector<int> widths;
    for (const auto& name : choiceTexts(Param::treatment))
        widths.push_back(static_cast<int>(uiTextWidth(font, name)) + 22);

    // Room for exactly the first two pills and the gap between them.
    const auto width = widths[0] + 6 + widths[1];
    const auto height = group.layoutPills(width, false);
    group.setBounds(0, 0, width, 200);
    const auto& pills = group.getPills();
    EXPECT_EQ(pills[0]->getBounds(), juce::Rectangle<int>(0, 0, widths[0], 24));
    EXPECT_EQ(pills[1]->getBounds(), juce::Rectangle<int>(widths[0] + 6, 0, widths[1], 24));
    EXPECT_EQ(pills[2]->getBounds(), juce::Rectangle<int>(0, 30, widths[2], 24)) << "next row, 6 below";
    EXPECT_EQ(height, pills.getLast()->getBottom());
    for (int i = 1; i < pills.size(); ++i)
    {
        // A pill may pass the right edge if it starts its row, since moving it down would gain
        // nothing. Rows are 30 apart: 24 for the pill and 6 for the gap.
        const auto* pill = pills[i];
        EXPECT_TRUE(pill->getRight() <= width || pill->getX() == 0) << "pill " << i << " crosses the width";
        if (pill->getY() == pills[i - 1]->getY())
            EXPECT_EQ(pill->getX(), pills[i - 1]->getRight() + 6);
        else
            EXPECT_EQ(pill->getY(), pills[i - 1]->getY() + 30);
    }

    // A single pill wider than the width still goes on the first row; wide enough, one row.
    EXPECT_EQ(group.layoutPills(1, false), 24 + 30 * 6);
    // With 2000 to fill, one row of 24 is enough. At width 1 each of the seven pills took its own
    // row: 24 + 6 x 30 = 204.
    EXPECT_EQ(group.layoutPills(2000, false), 24);
}

TEST_F(ControlsTest, KnobsFollowTheirParameterAndReattachToAnother)
{
    KnobWidget knob(processor.parameterState(), "fx_eq1_freq", "FREQ", true);
    knob.setBounds(0, 0, 80, 90);
    EXPECT_NEAR(knob.slider.getValue(), 100.0, 1e-3);
    EXPECT_EQ(knob.label.getText(), "FREQ");
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);

    setParameter(processor, "fx_eq1_freq", 250.0f);
    EXPECT_NEAR(knob.slider.getValue(), 250.0, 0.01);
    // The synchronous notification runs the listeners before setValue returns, so the parameter
    // can be read on the next line.
    knob.slider.setValue(400.0, juce::sendNotificationSync);
    EXPECT_NEAR(getParameter(processor, "fx_eq1_freq"), 400.0f, 0.1f);
    EXPECT_NEAR(knob.slider.getDoubleClickReturnValue(), 100.0, 1e-3);

    // Attaching must swap the value, the double-click default and the target of later edits
    // together: the 5000 set below reaches fx_eq3_freq while fx_eq1_freq stays at 400.
    knob.attach(processor.parameterState(), "fx_eq3_freq");
    EXPECT_NEAR(knob.slider.getValue(), 8000.0, 0.5);
    EXPECT_NEAR(knob.slider.getDoubleClickReturnValue(), 8000.0, 0.5);
    knob.slider.setValue(5000.0, juce::sendNotificationSync);
    EXPECT_NEAR(getParameter(processor, "fx_eq3_freq"), 5000.0f, 1.0f);
    EXPECT_NEAR(getParameter(processor, "fx_eq1_freq"), 400.0f, 0.1f) << "the old parameter is let go";
}

// A knob's size and the bounds that must follow from it. The label takes up to 14 pixels from the
// top and the slider gets the rest, so a height of 90 leaves 76 and a height of 14 leaves 0.
struct KnobLayoutCase
{
    int width;
    int height;
    juce::Rectangle<int> label;
    juce::Rectangle<int> slider;
};

TEST_F(ControlsTest, KnobLayoutCopesWithTinySizes)
{
    const KnobLayoutCase cases[] = {
        {80, 90, {0, 0, 80, 14}, {0, 14, 80, 76}},
        {40, 14, {0, 0, 40, 14}, {0, 14, 40, 0}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    // Declared outside the loop so that it outlives the knobs, which refer to it without owning
    // it.
    DarkLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        KnobWidget knob(processor.parameterState(), "dist_seed", "SEED", false);
        knob.setLookAndFeel(&lookAndFeel);
        knob.setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(knob.label.getBounds(), c.label);
        EXPECT_EQ(knob.slider.getBounds(), c.slider);
        if (c.width > 0 && c.height > 0)
            knob.createComponentSnapshot(knob.getLocalBounds()); // drawing a squeezed knob must not fail
        knob.setLookAndFeel(nullptr);
    }
}

TEST_F(ControlsTest, HeaderKnobsBindAndDoubleClickToTheirDefault)
{
    // The two knobs cover one direction each: input_gain is set and read at the slider, level is
    // set at the slider and read at the parameter.
    HeaderKnob in(processor.parameterState(), "input_gain", "IN");
    HeaderKnob out(processor.parameterState(), "level", "OUT");
    in.setBounds(0, 0, 56, 62);
    EXPECT_EQ(in.slider.getBounds(), juce::Rectangle<int>(0, 0, 56, 48));
    setParameter(processor, "input_gain", -6.0f);
    EXPECT_NEAR(in.slider.getValue(), -6.0, 1e-3);
    EXPECT_TRUE(in.slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR(in.slider.getDoubleClickReturnValue(), 0.0, 1e-6) << "the default, 0 dB";
    out.slider.setValue(-3.0, juce::sendNotificationSync);
    EXPECT_NEAR(getParameter(processor, "level"), -3.0f, 1e-3f);
}
} // namespace
