/*
 * Drives the controls below the picture from both ends: a parameter set on the processor must show
 * in its combo box or slider, and a control changed with a notification must change its parameter.
 * The slider for the free rate is checked after a timer tick, which has to bring its enabled state
 * into line with the sync mode. The layout test resizes one panel through several sizes and
 * compares each caption and control in the panel's own coordinates. The last test checks the
 * caption texts and that clicks pass through them.
 */
#include "ImagePanelTestSupport.h"

#include <array>

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

TEST_F(ImagePanelTest, ControlsFollowTheHostAndSetTheParameters)
{
    // Holds a reference to the panel's own box, so the table must not outlive the panel.
    struct ComboCase
    {
        juce::ComboBox& box;
        const char* id;
        int choices;
    };
    const ComboCase combos[]{{panel->scanControls.maskModeBox, "mask_mode", 2},
                             {panel->scanControls.scanSyncBox, "scan_sync", 3},
                             {panel->scanControls.scanLengthBox, "scan_length", 5},
                             {panel->scanControls.scanDirBox, "scan_dir", 3}};
    for (const auto& c : combos)
    {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(c.box.getNumItems(), c.choices);
        for (int i = 0; i < c.choices; ++i)
        {
            // A choice parameter's value is the index of its item, so the same number serves for
            // both directions.
            TestSupport::setParameter(processor, c.id, static_cast<float>(i));
            EXPECT_EQ(c.box.getSelectedItemIndex(), i);
        }
        // The first loop leaves the last item chosen. Counting down from there makes each step
        // after the first a real change, and a box sends no notification for an unchanged choice.
        for (int i = c.choices - 1; i >= 0; --i)
        {
            // The synchronous notification is delivered before the call returns, so the parameter
            // can be read on the next line.
            c.box.setSelectedItemIndex(i, juce::sendNotificationSync);
            EXPECT_EQ(TestSupport::getParameter(processor, c.id), static_cast<float>(i));
        }
    }

    // The two values differ in each case, so the check after the user's change cannot pass on what
    // the host had set.
    struct SliderCase
    {
        juce::Slider& slider;
        const char* id;
        float hostValue;
        float userValue;
    };
    const SliderCase sliders[]{{panel->scanControls.strengthSlider, "depth", 0.25f, 0.8f},
                               {panel->scanControls.mixSlider, "mix", 0.4f, 0.1f},
                               {panel->scanControls.freeRateSlider, "scan_rate", 1.5f, 0.05f}};
    for (const auto& c : sliders)
    {
        SCOPED_TRACE(c.id);
        TestSupport::setParameter(processor, c.id, c.hostValue);
        // The tolerance leaves room for float rounding between the parameter and the slider's
        // double.
        EXPECT_NEAR(c.slider.getValue(), c.hostValue, 1e-4);
        c.slider.setValue(c.userValue, juce::sendNotificationSync);
        EXPECT_NEAR(TestSupport::getParameter(processor, c.id), c.userValue, 1e-4);
    }
}

TEST_F(ImagePanelTest, FreeRateIsEnabledOnlyInFreeMode)
{
    // Going on, off and on again shows that the state follows the mode both ways and does not
    // stick.
    for (const auto& [sync, enabled] : {std::pair{1.0f, true}, std::pair{0.0f, false}, std::pair{1.0f, true}})
    {
        TestSupport::setParameter(processor, "scan_sync", sync);
        panel->timerCallback();
        EXPECT_EQ(panel->scanControls.freeRateSlider.isEnabled(), enabled) << "scan_sync " << sync;
    }
}

TEST_F(ImagePanelTest, LayoutRectangles)
{
    struct Column
    {
        int x;
        int w;
    };
    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> preview;
        int rowY;
        int labelH;
        int controlY;
        std::array<Column, 7> columns; // MASK, SCAN SYNC, LENGTH, DIRECTION, STRENGTH, MIX, FREE RATE
    };
    // Height 328 adds up as 36 + 226 for the picture, 8 of gap, a 14 px caption, 4 of gap, a 24 px
    // control and 16 below. Across 711, four 96 px boxes with 8 px gaps bring the sliders to 428,
    // and the 255 px left after their gaps give 85 each. At 1000 the last slider takes the
    // rounding remainder, 164 against 162. At 300 the fourth box is cut to 42 at the right margin
    // and the sliders get no width.
    const Case cases[]{
        {711,
         328,
         {12, 36, 687, 226},
         270,
         14,
         288,
         {{{12, 96}, {116, 96}, {220, 96}, {324, 96}, {428, 85}, {521, 85}, {614, 85}}}},
        {1000,
         400,
         {12, 36, 976, 298},
         342,
         14,
         360,
         {{{12, 110}, {130, 110}, {248, 110}, {366, 110}, {484, 162}, {654, 162}, {824, 164}}}},
        {300,
         150,
         {12, 36, 276, 48},
         92,
         14,
         110,
         {{{12, 70}, {90, 70}, {168, 70}, {246, 42}, {288, 0}, {288, 0}, {288, 0}}}},
        {20, 20, {12, 12, 0, 0}, 12, 0, 0, {{{12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        panel->setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(panel->getPreviewArea(), c.preview);

        const std::array<std::pair<juce::Label*, juce::Component*>, 7> controls{{
            {&panel->scanControls.maskModeLabel, &panel->scanControls.maskModeBox},
            {&panel->scanControls.scanSyncLabel, &panel->scanControls.scanSyncBox},
            {&panel->scanControls.scanLengthLabel, &panel->scanControls.scanLengthBox},
            {&panel->scanControls.scanDirLabel, &panel->scanControls.scanDirBox},
            {&panel->scanControls.strengthLabel, &panel->scanControls.strengthSlider},
            {&panel->scanControls.mixLabel, &panel->scanControls.mixSlider},
            {&panel->scanControls.freeRateLabel, &panel->scanControls.freeRateSlider},
        }};
        for (size_t k = 0; k < controls.size(); ++k)
        {
            SCOPED_TRACE(controls[k].first->getText());
            const auto [x, w] = c.columns[k];
            // The table lists the four boxes first and then the three sliders. A slider's caption
            // is set in by 7 px and loses that much width, but never goes below zero: a column at
            // 288 with no width puts it at 295, still 0 wide.
            const auto isSlider = k >= 4;
            const auto labelBounds = isSlider
                                         ? juce::Rectangle<int>(x + 7, c.rowY, std::max(w - 7, 0), c.labelH)
                                         : juce::Rectangle<int>(x, c.rowY, w, c.labelH);
            // Converts to the panel's coordinates, so the check holds whichever component is the
            // control's direct parent.
            const auto inPanel = [this](juce::Component* c)
            { return panel->getLocalArea(c, c->getLocalBounds()); };
            EXPECT_EQ(inPanel(controls[k].first), labelBounds);
            EXPECT_EQ(inPanel(controls[k].second), juce::Rectangle<int>(x, c.controlY, w, 24));
        }
    }
}

TEST_F(ImagePanelTest, CaptionsNameEachControlInCapitals)
{
    const std::array<std::pair<juce::Label*, const char*>, 7> labels{
        {{&panel->scanControls.maskModeLabel, "MASK"},
         {&panel->scanControls.scanSyncLabel, "SCAN SYNC"},
         {&panel->scanControls.scanLengthLabel, "LENGTH"},
         {&panel->scanControls.scanDirLabel, "DIRECTION"},
         {&panel->scanControls.strengthLabel, "STRENGTH"},
         {&panel->scanControls.mixLabel, "MIX"},
         {&panel->scanControls.freeRateLabel, "FREE RATE"}}};
    for (const auto& [label, text] : labels)
    {
        EXPECT_EQ(label->getText(), text);
        // Both flags start as true, so the checks below fail unless the call really writes false
        // into them.
        bool self = true;
        bool children = true;
        label->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
        EXPECT_FALSE(children);
        EXPECT_TRUE(panel->isParentOf(label));
    }
    // Item indices start at 0, so these are the last of the five lengths and the last of the three
    // directions.
    EXPECT_EQ(panel->scanControls.scanLengthBox.getItemText(4), "8 Bars");
    EXPECT_EQ(panel->scanControls.scanDirBox.getItemText(2), "Ping-Pong");
}
