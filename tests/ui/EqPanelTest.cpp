// The EQ section: layout, the node badge and knobs following the selection, HP/LP, ON and RESET.
#include "support/TestSupport.h"
#include "UiTestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/EqPanel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Components keep their alpha as a byte.
constexpr float alphaStep = 0.5f / 255.0f;

using UiTestSupport::GestureCounter;
using UiTestSupport::pressAt;

// What a click does to a button: a toggle flips first, then the click callbacks run (attachments included).
void click(juce::Button& button)
{
    // The synchronous notification runs listeners and onClick before setToggleState returns, so a
    // test can check the result on the next line. A button that does not toggle only has its
    // onClick called, and one without a callback is left alone.
    if (button.getClickingTogglesState() || dynamic_cast<juce::ToggleButton*>(&button) != nullptr)
        button.setToggleState(!button.getToggleState(), juce::sendNotificationSync);
    else if (button.onClick)
        button.onClick();
}

// Fixture with a whole panel on a real processor. Tests change parameters through the processor,
// as a host would, or act on the panel's child components, and then compare the two sides. Nothing
// waits for a timer: tests that need a tick call timerCallback() themselves.
class EqPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<EqPanel>(processor, spectra);
        panel->setLookAndFeel(&lookAndFeel);
        panel->setBounds(0, 0, 371, 238); // its place in the editor's side column
    }

    void TearDown() override
    {
        // JUCE needs a component to let go of its look-and-feel before that object is destroyed.
        // The panel also goes before spectra and processor, which it was built from.
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    // Values are in the parameter's own units, such as Hz or dB, not normalised to 0..1.
    void set(const juce::String& id, float value) { TestSupport::setParameter(processor, id, value); }
    float get(const juce::String& id) { return TestSupport::getParameter(processor, id); }

    // Selects a node the way the user does: a press and release on its handle.
    void selectWithMouse(int node)
    {
        // Using the mouse handlers makes the display report a changed selection, and that report
        // is what rebinds the knobs. The node index is zero-based. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        auto& display = panel->display;
        const auto centre = display.handleCentre(node);
        display.mouseDown(pressAt(display, centre));
        display.mouseUp(pressAt(display, centre));
        ASSERT_EQ(display.getSelectedNode(), node);
    }

    // Largest channel value among the pixels of an area: how bright the text drawn there is.
    static int brightest(const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starting from 0 makes an empty area give 0. A maximum follows the brightest text pixel,
        // where a mean would depend on how much background surrounds the text.
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                best = std::max({best, static_cast<int>(c.getRed()), static_cast<int>(c.getGreen()),
                                 static_cast<int>(c.getBlue())});
            }
        return best;
    }

    // Declaration order matters: spectra is constructed from processor, so processor must come
    // first, and it then outlives spectra at destruction.
    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    LiveSpectra spectra{processor};
    std::unique_ptr<EqPanel> panel;
};

// The three knobs share the width right of the filter column and the last one takes the remainder:
// a width of 371 leaves 241 px, split into 80, 80 and 81. At 200 the filter column shrinks from
// 110 to 84 px while each knob gets 32 px, and each pill gets (84 - 4 - 6) / 2 = 37 px.
TEST_F(EqPanelTest, LayoutFollowsThePanelSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        R on, reset, display, caption, hp, lp, badge, freq, q, gain;
    };
    // In every row the content ends 6 px above the bottom, for example 141 + 91 = 232 for a height
    // of 238. The display is 101 px high there, 150 at 400 and 60 at 140. At 100 only 58 px are
    // left, so the display takes them all and the controls below get a height of 0.
    const Case cases[] = {
        {371,
         238,
         {297, 8, 62, 24},
         {227, 9, 62, 22},
         {10, 36, 351, 101},
         {10, 141, 110, 14},
         {12, 164, 50, 24},
         {68, 164, 50, 24},
         {10, 196, 110, 26},
         {120, 141, 80, 91},
         {200, 141, 80, 91},
         {280, 141, 81, 91}},
        {600,
         400,
         {526, 8, 62, 24},
         {456, 9, 62, 22},
         {10, 36, 580, 150},
         {10, 190, 110, 14},
         {12, 213, 50, 24},
         {68, 213, 50, 24},
         {10, 245, 110, 26},
         {120, 190, 156, 204},
         {276, 190, 156, 204},
         {432, 190, 158, 204}},
        {200,
         100,
         {126, 8, 62, 24},
         {56, 9, 62, 22},
         {10, 36, 180, 58},
         {10, 94, 84, 0},
         {12, 94, 37, 0},
         {55, 94, 37, 0},
         {10, 94, 84, 0},
         {94, 94, 32, 0},
         {126, 94, 32, 0},
         {158, 94, 32, 0}},
        {371,
         140,
         {297, 8, 62, 24},
         {227, 9, 62, 22},
         {10, 36, 351, 60},
         {10, 100, 110, 14},
         {12, 123, 50, 11},
         {68, 123, 50, 11},
         {10, 134, 110, 0},
         {120, 100, 80, 34},
         {200, 100, 80, 34},
         {280, 100, 81, 34}},
    };
    for (const auto& c : cases)
    {
        // JUCE calls resized() before setBounds returns, so the children can be checked without a
        // message loop.
        panel->setBounds(0, 0, c.width, c.height);
        const auto size = juce::String(c.width) + "x" + juce::String(c.height);
        EXPECT_EQ(panel->onButton.getBounds(), c.on) << size;
        EXPECT_EQ(panel->resetButton.getBounds(), c.reset) << size;
        EXPECT_EQ(panel->display.getBounds(), c.display) << size;
        EXPECT_EQ(panel->getFilterCaptionArea(), c.caption) << size;
        EXPECT_EQ(panel->hpPill.getBounds(), c.hp) << size;
        EXPECT_EQ(panel->lpPill.getBounds(), c.lp) << size;
        EXPECT_EQ(panel->getBadgeArea(), c.badge) << size;
        EXPECT_EQ(panel->freqKnob.getBounds(), c.freq) << size;
        EXPECT_EQ(panel->qKnob.getBounds(), c.q) << size;
        EXPECT_EQ(panel->gainKnob.getBounds(), c.gain) << size;
    }
}

TEST_F(EqPanelTest, ChildrenCarryTheirTextsAndIds)
{
    EXPECT_EQ(panel->onButton.getButtonText(), "ON");
    EXPECT_EQ(panel->hpPill.getButtonText(), "HP");
    EXPECT_EQ(panel->lpPill.getButtonText(), "LP");
    // Both pills share one component ID, so it marks a kind of button and cannot tell HP from LP.
    EXPECT_EQ(panel->hpPill.getComponentID(), "pill");
    EXPECT_EQ(panel->lpPill.getComponentID(), "pill");
    EXPECT_EQ(panel->resetButton.getButtonText(), "RESET");
    EXPECT_EQ(panel->resetButton.getTooltip(), "Reset all three EQ nodes to their defaults");
    EXPECT_EQ(panel->freqKnob.label.getText(), "FREQ");
    EXPECT_EQ(panel->qKnob.label.getText(), "Q");
    EXPECT_EQ(panel->gainKnob.label.getText(), "GAIN");
}

TEST_F(EqPanelTest, KnobsFollowTheNodeSelectedOnTheGraph)
{
    set("fx_eq1_freq", 150.0f);
    set("fx_eq2_freq", 1500.0f);
    set("fx_eq3_freq", 9000.0f);
    set("fx_eq2_q", 2.5f);
    set("fx_eq3_gain", -4.0f);
    // The selection starts on node 1, so this order makes each step a real change, the way back to
    // node 1 included.
    const struct
    {
        int node;
        double freq, q, gain;
    } cases[] = {{1, 1500.0, 2.5, 0.0}, {2, 9000.0, 0.71, -4.0}, {0, 150.0, 0.71, 0.0}};
    for (const auto& c : cases)
    {
        selectWithMouse(c.node);
        // These checks also show that switching nodes carries no knob values over: after node 2,
        // FREQ must read 9000 and not 1500.
        EXPECT_NEAR(panel->freqKnob.slider.getValue(), c.freq, 0.05) << c.node;
        EXPECT_NEAR(panel->qKnob.slider.getValue(), c.q, 1.0e-4) << c.node;
        EXPECT_NEAR(panel->gainKnob.slider.getValue(), c.gain, 1.0e-4) << c.node;

        // Turning a knob moves the selected node's parameter.
        const auto n = juce::String(c.node + 1);
        panel->gainKnob.slider.setValue(7.5, juce::sendNotificationSync);
        EXPECT_NEAR(get("fx_eq" + n + "_gain"), 7.5f, 1.0e-4f) << c.node;
        // Puts the table's value back while the knob is still bound to this node.
        panel->gainKnob.slider.setValue(c.gain, juce::sendNotificationSync);
    }
}

TEST_F(EqPanelTest, ResetWithNodeThreeSelectedRestoresEveryNodeAndSelectsNodeOne)
{
    // Every node value here differs from its default, so a parameter that the reset misses makes
    // the test fail.
    const std::pair<const char*, float> changed[] = {
        {"fx_eq1_freq", 300.0f},  {"fx_eq1_q", 4.0f},     {"fx_eq1_gain", 6.0f},  {"fx_eq1_mode", 1.0f},
        {"fx_eq2_freq", 2500.0f}, {"fx_eq2_q", 0.4f},     {"fx_eq2_gain", -3.0f}, {"fx_eq3_freq", 12000.0f},
        {"fx_eq3_q", 9.0f},       {"fx_eq3_gain", 11.0f}, {"fx_eq3_mode", 2.0f},  {"fx_eq_on", 0.0f},
    };
    for (const auto& [id, value] : changed)
        set(id, value);
    selectWithMouse(2);
    EXPECT_NEAR(panel->freqKnob.slider.getValue(), 12000.0, 0.5);

    int reports = 0;
    // The panel's own handler is copied before it is replaced, and the new one calls it. Without
    // that the knobs would stay bound to node 3 and the knob checks after the click would fail.
    const auto rebind = panel->display.onNodeSelected;
    panel->display.onNodeSelected = [&reports, rebind]
    {
        ++reports;
        rebind();
    };
    click(panel->resetButton);

    const std::pair<const char*, float> defaults[] = {
        {"fx_eq1_freq", 100.0f},  {"fx_eq1_q", 0.71f},   {"fx_eq1_gain", 0.0f}, {"fx_eq1_mode", 0.0f},
        {"fx_eq2_freq", 1000.0f}, {"fx_eq2_q", 0.71f},   {"fx_eq2_gain", 0.0f}, {"fx_eq3_freq", 8000.0f},
        {"fx_eq3_q", 0.71f},      {"fx_eq3_gain", 0.0f}, {"fx_eq3_mode", 0.0f},
    };
    // The small constant keeps the tolerance above zero for defaults of 0, where the relative part
    // vanishes.
    for (const auto& [id, value] : defaults)
        EXPECT_NEAR(get(id), value, std::abs(value) * 1.0e-5f + 1.0e-6f) << id;
    EXPECT_FLOAT_EQ(get("fx_eq_on"), 0.0f) << "the switch is not part of the reset";

    EXPECT_EQ(panel->display.getSelectedNode(), 0);
    EXPECT_EQ(reports, 1);
    EXPECT_NEAR(panel->freqKnob.slider.getValue(), 100.0, 1.0e-3);
    EXPECT_NEAR(panel->qKnob.slider.getValue(), 0.71, 1.0e-5);
    // Moving the knob shows where it is bound: node 1 follows, and node 3 keeps its default of
    // 8000 Hz.
    panel->freqKnob.slider.setValue(250.0, juce::sendNotificationSync);
    EXPECT_NEAR(get("fx_eq1_freq"), 250.0f, 0.01f);
    EXPECT_FLOAT_EQ(get("fx_eq3_freq"), 8000.0f);
    // Node 1 was a high-pass before the reset, a mode that lights HP and disables GAIN. Neither
    // effect may remain.
    EXPECT_FALSE(panel->hpPill.getToggleState());
    EXPECT_TRUE(panel->gainKnob.isEnabled());
}

TEST_F(EqPanelTest, ResetWithNodeOneSelectedDoesNotReportASelection)
{
    int reports = 0;
    // The panel's handler can be dropped here because node 1 is already selected and no report is
    // expected. Node 2's gain shows that the reset itself still ran.
    panel->display.onNodeSelected = [&reports] { ++reports; };
    set("fx_eq2_gain", 5.0f);
    click(panel->resetButton);
    EXPECT_EQ(reports, 0);
    EXPECT_FLOAT_EQ(get("fx_eq2_gain"), 0.0f);
}

TEST_F(EqPanelTest, ControlsDimAndDisableByNodeModeAndSwitch)
{
    struct Case
    {
        bool on;
        int node;
        float mode; // the node's mode parameter (node 2 has none)
        bool pillsEnabled;
        float pillAlpha;
        bool hpOn, lpOn;
        bool gainEnabled;
        float gainAlpha, knobAlpha, displayAlpha;
    };
    // The pills dim to 0.35 for node 2 or with the switch off, GAIN to 0.4 for HP, LP or the
    // switch. The factors do not multiply: node 3 as HP with the switch off has GAIN at 0.4, not
    // 0.16. Only the mode disables GAIN and only node 2 disables the pills; the switch just dims.
    const Case cases[] = {
        {true, 0, 0.0f, true, 1.0f, false, false, true, 1.0f, 1.0f, 1.0f},
        {true, 0, 1.0f, true, 1.0f, true, false, false, 0.4f, 1.0f, 1.0f},
        {true, 2, 2.0f, true, 1.0f, false, true, false, 0.4f, 1.0f, 1.0f},
        {true, 1, 0.0f, false, 0.35f, false, false, true, 1.0f, 1.0f, 1.0f},
        {false, 0, 0.0f, true, 0.35f, false, false, true, 0.4f, 0.4f, 0.45f},
        {false, 2, 1.0f, true, 0.35f, true, false, false, 0.4f, 0.4f, 0.45f},
        {false, 1, 0.0f, false, 0.35f, false, false, true, 0.4f, 0.4f, 0.45f},
    };
    for (const auto& c : cases)
    {
        set("fx_eq1_mode", c.node == 0 ? c.mode : 0.0f);
        set("fx_eq3_mode", c.node == 2 ? c.mode : 0.0f);
        selectWithMouse(c.node);
        panel->timerCallback(); // picks up a mode change on a node that was already selected
        // A click flips the switch and its state carries over from the previous row, so it is
        // clicked only when it differs. In this table that happens once, at the fifth row.
        if (panel->onButton.getToggleState() != c.on)
            click(panel->onButton);
        ASSERT_EQ(get("fx_eq_on") > 0.5f, c.on);

        const auto what = juce::String("on ") + (c.on ? "yes" : "no") + ", node " + juce::String(c.node + 1) +
                          ", mode " + juce::String(c.mode);
        for (auto* pill : {&panel->hpPill, &panel->lpPill})
        {
            EXPECT_EQ(pill->isEnabled(), c.pillsEnabled) << what;
            EXPECT_NEAR(pill->getAlpha(), c.pillAlpha, alphaStep) << what;
        }
        EXPECT_EQ(panel->hpPill.getToggleState(), c.hpOn) << what;
        EXPECT_EQ(panel->lpPill.getToggleState(), c.lpOn) << what;
        EXPECT_EQ(panel->gainKnob.isEnabled(), c.gainEnabled) << what;
        EXPECT_NEAR(panel->gainKnob.getAlpha(), c.gainAlpha, alphaStep) << what;
        EXPECT_NEAR(panel->freqKnob.getAlpha(), c.knobAlpha, alphaStep) << what;
        EXPECT_NEAR(panel->qKnob.getAlpha(), c.knobAlpha, alphaStep) << what;
        // FREQ and Q stay enabled in all rows, even while the switch dims them.
        EXPECT_TRUE(panel->freqKnob.isEnabled()) << what;
        EXPECT_TRUE(panel->qKnob.isEnabled()) << what;
        EXPECT_NEAR(panel->display.getAlpha(), c.displayAlpha, alphaStep) << what;
    }
}

TEST_F(EqPanelTest, FilterPillsSetTheModeInOneGestureEach)
{
    struct Step
    {
        juce::Button* pill;
        float mode;
        bool hpOn, lpOn;
    };
    // The steps form one sequence, each starting from the mode the last one left. It ends at mode
    // 0, where it began.
    const Step steps[] = {
        {&panel->hpPill, 1.0f, true, false},  // HP on
        {&panel->lpPill, 2.0f, false, true},  // LP replaces HP
        {&panel->lpPill, 0.0f, false, false}, // LP off: back to bell
        {&panel->hpPill, 1.0f, true, false},  {&panel->hpPill, 0.0f, false, false},
    };
    for (const auto node : {0, 2})
    {
        selectWithMouse(node);
        const auto index = node == 0 ? Param::fxEq1Mode : Param::fxEq3Mode;
        const auto id = node == 0 ? "fx_eq1_mode" : "fx_eq3_mode";
        int step = 0;
        for (const auto& s : steps)
        {
            // A fresh counter for each click keeps the counts from adding up over the steps.
            GestureCounter counter;
            processor.addListener(&counter);
            click(*s.pill);
            processor.removeListener(&counter);
            EXPECT_FLOAT_EQ(get(id), s.mode) << "node " << node + 1 << ", step " << step;
            EXPECT_EQ(panel->hpPill.getToggleState(), s.hpOn) << "node " << node + 1 << ", step " << step;
            EXPECT_EQ(panel->lpPill.getToggleState(), s.lpOn) << "node " << node + 1 << ", step " << step;
            // This matters most when LP replaces HP: the mode goes from 1 to 2 in one gesture,
            // without a separate one that first turns HP off.
            EXPECT_EQ(counter.begins[index], 1) << "node " << node + 1 << ", step " << step;
            EXPECT_EQ(counter.ends[index], 1) << "node " << node + 1 << ", step " << step;
            ++step;
        }
    }

    // Node 2 has no mode: the call changes nothing.
    selectWithMouse(1);
    GestureCounter counter;
    processor.addListener(&counter);
    // Called directly, because the pills are disabled for this node.
    panel->setSelectedMode(1);
    processor.removeListener(&counter);
    // Checking for empty, rather than for one key, also catches a gesture on some other parameter.
    EXPECT_TRUE(counter.begins.empty());
    EXPECT_TRUE(counter.changes.empty());
}

TEST_F(EqPanelTest, TimerCatchesModeChangesFromTheHost)
{
    // Node 1 is selected from the start, so its mode is the one the pills show.
    ASSERT_FALSE(panel->lpPill.getToggleState());
    set("fx_eq1_mode", 2.0f); // automation
    EXPECT_FALSE(panel->lpPill.getToggleState()) << "nothing listens between ticks";
    // Called by hand, so the test needs no running timer. One tick must bring both the pills and
    // GAIN in line, here and on the way back to mode 0.
    panel->timerCallback();
    EXPECT_TRUE(panel->lpPill.getToggleState());
    EXPECT_FALSE(panel->hpPill.getToggleState());
    EXPECT_FALSE(panel->gainKnob.isEnabled());

    set("fx_eq1_mode", 0.0f);
    panel->timerCallback();
    EXPECT_FALSE(panel->lpPill.getToggleState());
    EXPECT_TRUE(panel->gainKnob.isEnabled());
}

TEST_F(EqPanelTest, HostSwitchingTheEqOffDimsTheDisplay)
{
    set("fx_eq_on", 0.0f);
    // No tick is needed here, unlike for the mode: the ON button follows its parameter at once,
    // and the display's alpha follows with it.
    EXPECT_FALSE(panel->onButton.getToggleState());
    EXPECT_NEAR(panel->display.getAlpha(), 0.45f, alphaStep);
    set("fx_eq_on", 1.0f);
    EXPECT_NEAR(panel->display.getAlpha(), 1.0f, alphaStep);
}

TEST_F(EqPanelTest, FilterCaptionAndBadgeDimWithTheSwitchAndForNodeTwo)
{
    const auto caption = panel->getFilterCaptionArea();
    // At the fixture's size the badge is {10, 196, 110, 26} with its centre at (65, 209), so the
    // point sampled below is (58, 209).
    const auto badge = panel->getBadgeArea();
    // A point inside the badge disc but clear of its number.
    const auto discPoint = badge.getCentre().translated(-7, 0);

    // The snapshot is drawn off screen, so no window is needed, and at a scale of 1 the panel's
    // coordinates are also pixel positions. With node 1 selected and the switch on, this is the
    // reference for the two below.
    const auto lit = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(lit.getPixelAt(discPoint.x, discPoint.y), Palette::accent);

    selectWithMouse(1);
    const auto node2 = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    // A margin of 40 out of 255 levels asks for a clear dimming, not just a slight difference in
    // text edges.
    EXPECT_LT(brightest(node2, caption), brightest(lit, caption) - 40);
    EXPECT_EQ(node2.getPixelAt(discPoint.x, discPoint.y), Palette::accent) << "the badge only dims with ON";

    // Back to node 1 first, so that the dimming measured next comes from the switch and not from
    // node 2.
    selectWithMouse(0);
    click(panel->onButton);
    const auto off = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    EXPECT_LT(brightest(off, caption), brightest(lit, caption) - 40);
    const auto dimmedDisc = off.getPixelAt(discPoint.x, discPoint.y);
    // A drop in red is enough to show the dimming, so the test does not depend on the exact
    // blended colour.
    EXPECT_LT(dimmedDisc.getRed(), Palette::accent.getRed() - 60);
}
} // namespace
