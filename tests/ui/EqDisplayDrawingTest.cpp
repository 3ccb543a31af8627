// The EQ graph as drawn: the response curve, its scales and the readout while dragging.
#include "EqDisplayTestSupport.h"

using namespace EqDisplayTestSupport;

namespace
{
TEST_F(EqDisplayTest, ResponseIsTheSumOfTheThreeNodesInDecibels)
{
    TestSupport::prepare(processor, 48000.0);
    set("fx_eq2_gain", 12.0f);
    EXPECT_NEAR(display->responseDb(1000.0), 12.0, 1.0e-4);
    EXPECT_NEAR(display->responseDb(20.0), 0.0, 0.05);

    set("fx_eq1_freq", 1000.0f);
    set("fx_eq1_gain", -5.0f);
    EXPECT_NEAR(display->responseDb(1000.0), 7.0, 1.0e-4);

    // A high-pass at 1 kHz, Q 0.71 is about -3 dB at its corner whatever its gain says.
    set("fx_eq1_mode", 1.0f);
    set("fx_eq1_q", 0.70710678f);
    set("fx_eq2_gain", 0.0f);
    EXPECT_NEAR(display->responseDb(1000.0), -3.01, 0.02);
}

TEST_F(EqDisplayTest, DrawnCurveFollowsTheResponseAndPeaksUnderTheBellAtOneKilohertz)
{
    TestSupport::prepare(processor, 48000.0);
    display->setBounds(0, 0, 500, 218); // plot 496 x 200
    set("fx_eq2_gain", 12.0f);

    const auto plot = display->getPlotArea();
    const auto x1k = plot.getX() + std::log(1000.0f / 20.0f) / std::log(1000.0f) * plot.getWidth();
    const auto y12 = plot.getY() + plot.getHeight() * (18.0f - 12.0f) / 36.0f;
    const auto image = display->createComponentSnapshot(display->getLocalBounds(), true, 1.0f);
    const auto curveColour = Palette::accent.brighter(0.35f);

    // The topmost curve-coloured pixel of every column clear of the handles lies on the response.
    auto bestY = 1.0e9f;
    auto bestX = -1;
    for (int x = static_cast<int>(plot.getX()) + 1; x < static_cast<int>(plot.getRight()) - 1; ++x)
    {
        bool nearHandle = false;
        for (int node = 0; node < 3; ++node)
            nearHandle =
                nearHandle || std::abs(static_cast<float>(x) + 0.5f - display->handleCentre(node).x) < 15.0f;
        if (nearHandle)
            continue;
        int found = -1;
        for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()) && found < 0; ++y)
            if (colourDistance(image.getPixelAt(x, y), curveColour) < 40)
                found = y;
        ASSERT_GE(found, 0) << "no curve in column " << x;
        const auto frequency = 20.0 * std::pow(1000.0, (x + 0.5 - plot.getX()) / plot.getWidth());
        const auto expectedY = display->yForGain(display->responseDb(frequency));
        EXPECT_NEAR(static_cast<float>(found), expectedY, 2.0f) << "column " << x;
        if (static_cast<float>(found) < bestY)
        {
            bestY = static_cast<float>(found);
            bestX = x;
        }
    }
    // The highest visible curve points flank the node-2 handle, which sits on the peak the mapping gives.
    EXPECT_NEAR(static_cast<float>(bestX) + 0.5f, x1k, 17.0f);
    const auto handle = display->handleCentre(1);
    EXPECT_NEAR(handle.x, x1k, 1.0e-3f);
    EXPECT_NEAR(handle.y, y12, 1.0e-3f);
    EXPECT_NEAR(display->yForGain(display->responseDb(1000.0)), y12, 0.01f);
    // The handle disc (not selected) is drawn there.
    EXPECT_LT(colourDistance(image.getPixelAt(static_cast<int>(handle.x), static_cast<int>(handle.y) + 5),
                             Palette::raised.brighter(0.1f)),
              30);
}

TEST_F(EqDisplayTest, ANarrowPlotDrawsOnlyTheBackground)
{
    display->setBounds(0, 0, 49, 60); // plot 19 wide
    const auto image = display->createComponentSnapshot(display->getLocalBounds(), true, 1.0f);
    for (int y = 3; y < 57; ++y)
        for (int x = 3; x < 20; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), Palette::background) << x << "," << y;

    display->setBounds(0, 0, 50, 60); // plot 20 wide: grid, curve and handles appear
    const auto wider = display->createComponentSnapshot(display->getLocalBounds(), true, 1.0f);
    int differing = 0;
    for (int y = 3; y < 57; ++y)
        for (int x = 3; x < 21; ++x)
            differing += wider.getPixelAt(x, y) != Palette::background ? 1 : 0;
    EXPECT_GT(differing, 20);
}

TEST_F(EqDisplayTest, TimerAnalysesTheOutputTap)
{
    TestSupport::prepare(processor, 48000.0);
    TestSupport::process(processor, TestSupport::makeSine(2, 24000, 1000.0, 48000.0, 0.5f), {512});
    for (int i = 0; i < 20; ++i)
        frame();

    const auto& bands = display->getOutputBands();
    const auto loudest = std::max_element(bands.begin(), bands.end()) - bands.begin();
    const auto frequency = 20.0 * std::pow(1000.0, static_cast<double>(loudest) / 159.0);
    EXPECT_NEAR(frequency, 1000.0, 50.0);
    EXPECT_GT(bands[static_cast<size_t>(loudest)], -20.0f);
}

// Rows of the area holding a pixel clearly brighter than the plot's background: a label's ink height.
int eqInkRows(const juce::Image& image, juce::Rectangle<int> area)
{
    int rows = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto ink = false;
        for (int x = area.getX(); x < area.getRight() && !ink; ++x)
            ink = colourDistance(image.getPixelAt(x, y), Palette::background) > 120;
        rows += ink ? 1 : 0;
    }
    return rows;
}

// The gain scale sits right of the plot: neither a loud spectrum nor a curve pushed to the top or the bottom
// at the plot's right end, with its handle selected there, changes a pixel of its labels; and they are no
// smaller than the frequency labels.
TEST_F(EqDisplayTest, NothingRunsOverTheGainLabels)
{
    const auto render = [this]
    { return display->createComponentSnapshot(display->getLocalBounds(), true, 1.0f); };
    const auto quiet = render();
    TestSupport::prepare(processor, 48000.0);
    TestSupport::process(processor, TestSupport::makeNoise(2, 24000, 0.9f, 3), {512});
    for (int i = 0; i < 20; ++i)
        frame();
    std::vector<std::pair<const char*, juce::Image>> busy{{"loud spectrum", render()}};
    display->setSelectedNode(2);
    set("fx_eq3_mode", 0.0f);
    set("fx_eq3_freq", 20000.0f);
    set("fx_eq3_q", 0.3f);
    for (const auto& [name, gain] :
         {std::pair{"curve at the top", 15.0f}, std::pair{"curve at the bottom", -15.0f}})
    {
        set("fx_eq3_gain", gain);
        busy.emplace_back(name, render());
    }

    const auto plot = display->getPlotArea().getSmallestIntegerContainer();
    for (const auto gainDb : {-12, 0, 12})
    {
        const auto label = display->gainLabelArea(gainDb).getSmallestIntegerContainer();
        EXPECT_FALSE(label.intersects(plot)) << gainDb;
        for (const auto& [name, image] : busy)
        {
            SCOPED_TRACE(name);
            int changed = 0;
            for (int y = label.getY(); y < label.getBottom(); ++y)
                for (int x = label.getX(); x < label.getRight(); ++x)
                    changed += quiet.getPixelAt(x, y) != image.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(changed, 0) << "something runs over the " << gainDb << " dB label";
            // The plot does change at the label's height just left of it, so the check above means something.
            int beside = 0;
            for (int y = label.getY(); y < label.getBottom(); ++y)
                for (int x = plot.getRight() - 12; x < plot.getRight(); ++x)
                    beside += quiet.getPixelAt(x, y) != image.getPixelAt(x, y) ? 1 : 0;
            EXPECT_GT(beside, 0) << gainDb;
        }
        const auto x100 = juce::roundToInt(display->xForFrequency(100.0));
        const auto frequencyLabel = juce::Rectangle<int>(x100 - 16, plot.getBottom() + 1, 32, 12);
        EXPECT_GE(eqInkRows(quiet, label), eqInkRows(quiet, frequencyLabel)) << gainDb;
        EXPECT_GT(eqInkRows(quiet, frequencyLabel), 4);
    }
}

TEST_F(EqDisplayTest, ReadoutShowsFrequencyAndABellsGainWhileDragging)
{
    struct Case
    {
        int node;
        float frequency, gain, mode;
        const char* text;
    };
    const Case cases[] = {
        {1, 1500.0f, 3.5f, 0.0f, "1.50 kHz   +3.5 dB"}, {1, 350.0f, 0.0f, 0.0f, "350 Hz   +0.0 dB"},
        {1, 20.0f, -6.0f, 0.0f, "20 Hz   -6.0 dB"},     {0, 120.0f, 4.0f, 1.0f, "120 Hz"},
        {2, 12500.0f, 4.0f, 2.0f, "12.50 kHz"},
    };
    EXPECT_TRUE(display->getReadoutText().isEmpty());
    for (const auto& c : cases)
    {
        const auto n = juce::String(c.node + 1);
        set("fx_eq" + n + "_freq", c.frequency);
        set("fx_eq" + n + "_gain", c.gain);
        if (c.node != 1)
            set("fx_eq" + n + "_mode", c.mode);
        press(display->handleCentre(c.node));
        EXPECT_EQ(display->getReadoutText(), juce::String(c.text));
        release(display->handleCentre(c.node));
        EXPECT_TRUE(display->getReadoutText().isEmpty());
    }
}
} // namespace
