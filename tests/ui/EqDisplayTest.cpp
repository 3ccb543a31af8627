// The EQ graph under the mouse: mapping to parameters, the handles' hit test, the wheel and gestures.
#include "EqDisplayTestSupport.h"

using namespace EqDisplayTestSupport;

namespace
{
// The plot gives up 30 px of the width and 18 px of the height, so 351 x 101 leaves 321 x 83 from
// (2, 2). A smaller display must end at a size of zero, not a negative one: 29 - 30 = -1 becomes
// 0.
TEST_F(EqDisplayTest, PlotLeavesRoomForTheScalesBelowAndRight)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> plot;
    };
    const Case cases[] = {
        {351, 101, {2, 2, 321, 83}}, {100, 50, {2, 2, 70, 32}}, {29, 16, {2, 2, 0, 0}}, {0, 0, {2, 2, 0, 0}}};
    for (const auto& c : cases)
    {
        display->setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(display->getPlotArea(), c.plot) << c.width << "x" << c.height;
    }
}

TEST_F(EqDisplayTest, HandlesSitAtTheirFrequencyAndGainInsideAnEightPixelMargin)
{
    // Plot (2, 2, 321, 83): x = 2 + 321 * log1000(f / 20), y = 2 + 83 * (18 - g) / 36.
    struct Case
    {
        float frequency, gain, mode;
        float x, y;
    };
    // 632.46 Hz is the geometric middle of 20 Hz and 20 kHz, and 200 Hz lies one third along
    // because 1000^(1/3) = 10. The margin rows are clamped: 20 Hz maps to x = 2 and moves to 2 + 8
    // = 10, while -15 dB maps to y = 78.1 and stops at 85 - 8 = 77.
    const Case cases[] = {
        {632.455532f, 0.0f, 0.0f, 2.0f + 321.0f / 2.0f, 2.0f + 83.0f / 2.0f},
        {200.0f, 9.0f, 0.0f, 2.0f + 321.0f / 3.0f, 2.0f + 83.0f / 4.0f},
        {20.0f, -6.0f, 0.0f, 10.0f, 2.0f + 83.0f * 24.0f / 36.0f},  // left margin
        {20000.0f, 0.0f, 0.0f, 315.0f, 2.0f + 83.0f / 2.0f},        // right margin
        {2000.0f, 15.0f, 0.0f, 2.0f + 321.0f * 2.0f / 3.0f, 10.0f}, // top margin: 6.9 px would be too high
        {2000.0f, -15.0f, 0.0f, 2.0f + 321.0f * 2.0f / 3.0f, 77.0f},
        {2000.0f, 12.0f, 1.0f, 2.0f + 321.0f * 2.0f / 3.0f, 2.0f + 83.0f / 2.0f},  // high-pass: on 0 dB
        {2000.0f, -12.0f, 2.0f, 2.0f + 321.0f * 2.0f / 3.0f, 2.0f + 83.0f / 2.0f}, // low-pass: on 0 dB
    };
    for (const auto& c : cases)
    {
        set("fx_eq1_freq", c.frequency);
        set("fx_eq1_gain", c.gain);
        set("fx_eq1_mode", c.mode);
        // The centre is read right after the parameters are set, with no frame() between, so it
        // has to come from the current parameter values.
        const auto centre = display->handleCentre(0);
        EXPECT_NEAR(centre.x, c.x, 0.02f) << c.frequency << " Hz, mode " << c.mode;
        EXPECT_NEAR(centre.y, c.y, 0.02f) << c.gain << " dB, mode " << c.mode;
    }
}

TEST_F(EqDisplayTest, DraggingMapsThePointerToFrequencyAndGain)
{
    // Positions as fractions of the plot; outside the plot the frequency stops at 20 Hz / 20 kHz and
    // the gain at +-15 dB, although the plot itself reaches +-18 dB.
    struct Case
    {
        const char* where;
        float fx, fy;
        float frequency, gain;
    };
    // Before the limits the gain is 18 - 36 * fy and the frequency 20 * 1000^fx. So fy = 5/12
    // gives 3 dB, and fy = -0.5 gives 36 dB, which stops at 15.
    const Case cases[] = {
        {"far left, above", -0.3f, -0.5f, 20.0f, 15.0f},
        {"left edge, top", 0.0f, 0.0f, 20.0f, 15.0f},
        {"one third, quarter", 1.0f / 3.0f, 0.25f, 200.0f, 9.0f},
        {"middle, middle", 0.5f, 0.5f, 632.455532f, 0.0f},
        {"two thirds, five twelfths", 2.0f / 3.0f, 5.0f / 12.0f, 2000.0f, 3.0f},
        {"right edge, bottom", 1.0f, 1.0f, 20000.0f, -15.0f},
        {"beyond the right, below", 1.4f, 1.6f, 20000.0f, -15.0f},
        {"middle, two thirds", 0.5f, 2.0f / 3.0f, 632.455532f, -6.0f},
    };

    // One press covers the whole table, so each row must depend on the pointer's position alone. A
    // clamped row such as the first must leave no offset behind for the next.
    press(display->handleCentre(1));
    ASSERT_EQ(display->getDragNode(), 1);
    for (const auto& c : cases)
    {
        drag(plotPoint(c.fx, c.fy));
        // The frequency tolerance is relative because the axis is logarithmic: a fixed one would
        // be too loose at 20 Hz or too tight at 20 kHz.
        EXPECT_NEAR(get("fx_eq2_freq"), c.frequency, c.frequency * 1.0e-4f) << c.where;
        EXPECT_NEAR(get("fx_eq2_gain"), c.gain, 1.0e-3f) << c.where;
    }
    release(plotPoint(0.5f, 0.5f));
    EXPECT_EQ(display->getDragNode(), -1);
    // The other nodes are untouched.
    EXPECT_FLOAT_EQ(get("fx_eq1_freq"), 100.0f);
    EXPECT_FLOAT_EQ(get("fx_eq3_freq"), 8000.0f);
}

TEST_F(EqDisplayTest, AHighPassNodeDraggedVerticallyKeepsItsGainAndOnlyMovesInFrequency)
{
    set("fx_eq1_gain", 6.0f);
    set("fx_eq1_mode", 1.0f);
    const auto zeroDbY = display->getPlotArea().getCentreY();
    EXPECT_FLOAT_EQ(display->handleCentre(0).y, zeroDbY);

    press(display->handleCentre(0));
    // The first and last heights lie outside the plot. On a bell node they would drive the gain to
    // 15 and -15 dB; here the stored 6 dB must survive.
    const float heights[] = {-0.5f, 0.0f, 0.1f, 0.9f, 1.5f};
    for (const auto fy : heights)
    {
        drag(plotPoint(0.5f, fy));
        EXPECT_NEAR(get("fx_eq1_freq"), 632.455532f, 0.1f) << fy;
        EXPECT_FLOAT_EQ(get("fx_eq1_gain"), 6.0f) << fy;
        EXPECT_FLOAT_EQ(display->handleCentre(0).y, zeroDbY) << fy;
    }
    release(plotPoint(0.5f, 0.5f));
}

// The selected node's distance counts 2 px less, so it wins ties and near ties, and its reach
// grows from 15 to 17 px.
TEST_F(EqDisplayTest, HitTestPrefersTheSelectedNodeByTwoPixelsAndOtherwiseTheLowerIndex)
{
    set("fx_eq3_freq", 16000.0f);

    // Nodes 1 and 2 on top of each other: every point is an exact tie between them.
    set("fx_eq1_freq", 500.0f);
    set("fx_eq2_freq", 500.0f);
    const auto shared = display->handleCentre(0);
    ASSERT_EQ(display->handleCentre(1), shared);
    // With node 3 selected the index decides, so node 1 wins; selecting node 2 overrides that. The
    // probe lies 10 px above the shared centre, inside the 15 px reach, and node 3 at 16 kHz is
    // too far away to interfere.
    const struct
    {
        int selected;
        int expected;
    } ties[] = {{2, 0}, {1, 1}, {0, 0}};
    for (const auto& t : ties)
    {
        display->setSelectedNode(t.selected);
        EXPECT_EQ(display->hitTestNode(shared.translated(0.0f, -10.0f)), t.expected)
            << "selected " << t.selected;
    }

    // Node 2 moved about 20 pixels to the right of node 1.
    const auto plot = display->getPlotArea();
    set("fx_eq2_freq", 20.0f * std::pow(1000.0f, (shared.x + 20.0f - plot.getX()) / plot.getWidth()));
    // The frequency set above inverts x = left + width * log1000(f / 20). The gap is then measured
    // instead of taken as 20, so rounding in the parameter does not shift the points below.
    const auto c1 = display->handleCentre(0);
    const auto c2 = display->handleCentre(1);
    const auto gap = c1.getDistanceFrom(c2);
    ASSERT_NEAR(gap, 20.0f, 0.1f);
    // Gives the point that many pixels from node 1 on the line to node 2.
    const auto along = [&](float fromNode1) { return c1 + (c2 - c1) * (fromNode1 / gap); };

    struct Case
    {
        const char* what;
        int selected;
        juce::Point<float> point;
        int expected;
    };
    // The offsets are from the midpoint, so the two distances differ by twice as much. At 1.5 px
    // they are 8.5 and 11.5; the bonus turns 11.5 into 9.5 and node 1 still wins. At 0.5 px they
    // are 9.5 and 10.5; the bonus gives 8.5 and node 2 wins.
    const Case cases[] = {
        {"1.5 px nearer node 1, node 2 selected: node 1", 1, along(gap / 2.0f - 1.5f), 0},
        {"0.5 px nearer node 1, node 2 selected: node 2", 1, along(gap / 2.0f - 0.5f), 1},
        {"0.5 px nearer node 1, node 1 selected", 0, along(gap / 2.0f - 0.5f), 0},
        {"0.5 px nearer node 2, node 3 selected", 2, along(gap / 2.0f + 0.5f), 1},
        {"14.9 px above node 1, not selected", 2, c1.translated(0.0f, -14.9f), 0},
        {"15.1 px above node 1, not selected", 2, c1.translated(0.0f, -15.1f), -1},
        {"16.9 px above node 1, selected", 0, c1.translated(0.0f, -16.9f), 0},
        {"17.1 px above node 1, selected", 0, c1.translated(0.0f, -17.1f), -1},
        {"on node 3", 0, display->handleCentre(2), 2},
    };
    for (const auto& c : cases)
    {
        display->setSelectedNode(c.selected);
        EXPECT_EQ(display->hitTestNode(c.point), c.expected) << c.what;
    }
}

TEST_F(EqDisplayTest, PressingAHandleSelectsItAndReportsOnlyRealChanges)
{
    int reports = 0;
    display->onNodeSelected = [&reports] { ++reports; };
    // reportsAfter is a running total. Node 1 is selected from the start, so pressing it reports
    // nothing, and neither does the second press on node 3.
    const struct
    {
        int node;
        int reportsAfter;
    } steps[] = {{0, 0}, {2, 1}, {2, 1}, {1, 2}};
    for (const auto& s : steps)
    {
        const auto centre = display->handleCentre(s.node);
        press(centre);
        release(centre);
        EXPECT_EQ(display->getSelectedNode(), s.node);
        EXPECT_EQ(reports, s.reportsAfter) << "after pressing node " << s.node + 1;
    }

    // Empty space neither selects nor starts a drag.
    press(display->getPlotArea().getTopLeft() + juce::Point<float>(1.0f, 1.0f));
    // Index 1 is still the selection from the last step above.
    EXPECT_EQ(display->getSelectedNode(), 1);
    EXPECT_EQ(display->getDragNode(), -1);
}

TEST_F(EqDisplayTest, ADragIsOneHostGesturePerParameter)
{
    GestureCounter counter;
    // Attached before the press, so that a gesture opened by the press itself is counted.
    processor.addListener(&counter);

    press(display->handleCentre(2));
    for (int i = 0; i < 6; ++i)
        drag(plotPoint(0.6f + 0.05f * static_cast<float>(i), 0.3f));
    release(plotPoint(0.85f, 0.3f));

    processor.removeListener(&counter);
    for (const auto index : {Param::fxEq3Freq, Param::fxEq3Gain})
    {
        EXPECT_EQ(counter.begins[index], 1) << index;
        EXPECT_EQ(counter.ends[index], 1) << index;
        // The height stays at 0.3 through all the moves, so the gain has to change only once, to
        // 18 - 36 * 0.3 = 7.2 dB.
        EXPECT_GE(counter.changes[index], 1) << index;
        EXPECT_EQ(counter.changesOutsideGesture[index], 0) << index;
    }
    // Only the two expected keys were looked up above, so a size of two means no other parameter
    // opened a gesture.
    EXPECT_EQ(counter.begins.size(), 2u);
}

TEST_F(EqDisplayTest, DoubleClickZeroesTheGainInOneGestureAndSelects)
{
    set("fx_eq3_gain", -9.0f);
    GestureCounter counter;
    processor.addListener(&counter);

    // The handler is called without a press before it, so the selection and the gesture checked
    // below are its own work.
    display->mouseDoubleClick(pressAt(*display, display->handleCentre(2), 2));
    processor.removeListener(&counter);

    EXPECT_FLOAT_EQ(get("fx_eq3_gain"), 0.0f);
    EXPECT_EQ(display->getSelectedNode(), 2);
    EXPECT_EQ(display->getDragNode(), -1);
    EXPECT_EQ(counter.begins[Param::fxEq3Gain], 1);
    EXPECT_EQ(counter.ends[Param::fxEq3Gain], 1);
    EXPECT_EQ(counter.changesOutsideGesture[Param::fxEq3Gain], 0);

    // Off the handles nothing happens.
    set("fx_eq3_gain", -9.0f);
    // With the gain still at zero this would prove nothing, hence the -9 dB set again first.
    display->mouseDoubleClick(pressAt(*display, plotPoint(0.02f, 0.02f), 2));
    EXPECT_FLOAT_EQ(get("fx_eq3_gain"), -9.0f);
}

TEST_F(EqDisplayTest, WheelScalesQExponentiallyAndHonoursReversedWheels)
{
    struct Case
    {
        const char* what;
        bool overNode3;
        float deltaX, deltaY;
        bool reversed;
        const char* changedId;
        float expectedQ;
    };
    const auto q0 = 0.71f;
    // Q is multiplied by exp(0.8 * delta): a delta of 0.5 turns 0.71 into about 1.06. In the mixed
    // row the vertical -0.25 decides although the horizontal 0.5 is larger. Ten units up would
    // give about 2100, so the limit of 10 applies.
    const Case cases[] = {
        {"up over empty space: selected node", false, 0.0f, 0.5f, false, "fx_eq2_q", q0 * std::exp(0.4f)},
        {"reversed wheel turns the other way", false, 0.0f, 0.5f, true, "fx_eq2_q", q0 * std::exp(-0.4f)},
        {"horizontal only counts negated", false, 0.5f, 0.0f, false, "fx_eq2_q", q0 * std::exp(-0.4f)},
        {"vertical wins over horizontal", false, 0.5f, -0.25f, false, "fx_eq2_q", q0 * std::exp(-0.2f)},
        {"over a handle: that node", true, 0.0f, 0.25f, false, "fx_eq3_q", q0 * std::exp(0.2f)},
        {"clamped at 10", false, 0.0f, 10.0f, false, "fx_eq2_q", 10.0f},
        {"clamped at 0.3", false, 0.0f, -10.0f, false, "fx_eq2_q", 0.3f},
    };
    for (const auto& c : cases)
    {
        for (const auto* id : {"fx_eq1_q", "fx_eq2_q", "fx_eq3_q"})
            set(id, q0);
        // Node 2 is neither the node selected at the start nor the one under the pointer, so each
        // row shows which node the wheel used.
        display->setSelectedNode(1);
        const auto where = c.overNode3 ? display->handleCentre(2) : plotPoint(0.01f, 0.99f);
        ASSERT_EQ(display->hitTestNode(where), c.overNode3 ? 2 : -1);

        display->mouseWheelMove(pressAt(*display, where), wheelOf(c.deltaX, c.deltaY, c.reversed));
        for (const auto* id : {"fx_eq1_q", "fx_eq2_q", "fx_eq3_q"})
        {
            // Wrapping one side in juce::String compares the text; two plain char pointers would
            // compare addresses.
            const auto expected = juce::String(id) == c.changedId ? c.expectedQ : q0;
            EXPECT_NEAR(get(id), expected, expected * 1.0e-4f) << c.what << ": " << id;
        }
        // The wheel over node 3 changes that node's Q but must not move the selection.
        EXPECT_EQ(display->getSelectedNode(), 1) << c.what;
    }
}
} // namespace
