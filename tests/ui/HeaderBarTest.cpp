// The header: its layout, the meters' ballistics, the peak taps it drains, and the maker's link.
#include "support/TestSupport.h"
#include "ui/HeaderBar.h"
#include "PanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The processor is a fixture member, so it outlives the headers that the test bodies build on it.
class HeaderBarTest : public ::testing::Test
{
protected:
    TessarineProcessor processor;
};

juce::Image logoSizedImage()
{
    return juce::Image(juce::Image::ARGB, 900, 141, true);
}

TEST_F(HeaderBarTest, LaysOutAroundTheLogoAtDesignSize)
{
    HeaderBar header(processor, logoSizedImage());
    header.setBounds(0, 0, 1092, 74);
    // The logo is centred on 1092 / 2 = 546 and so spans about 418.3 to 673.7, with a knob on
    // either side of it.
    const auto logo = header.getLogoArea();
    EXPECT_NEAR(logo.getWidth(), 40.0f * 900.0f / 141.0f, 1e-3f);
    EXPECT_FLOAT_EQ(logo.getHeight(), 40.0f);
    EXPECT_FLOAT_EQ(logo.getY(), 9.0f);
    EXPECT_NEAR(logo.getCentreX(), 546.0f, 1e-3f);

    // Neighbours keep 14 px between them: the input meter ends at 18 + 316 = 334 and its knob
    // starts at 348, while the output knob ends at 687 + 56 = 743 and its meter starts at 757.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        {&header.inKnob, {348, 6, 56, 62}},     {&header.outKnob, {687, 6, 56, 62}},
        {&header.inputMeter, {18, 6, 316, 62}}, {&header.outputMeter, {757, 6, 316, 62}},
        {&header.brand, {491, 50, 110, 18}},    {&header.logoHit, logo.toNearestInt()},
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName();
    EXPECT_TRUE(header.inputMeter.isVisible());
}

TEST_F(HeaderBarTest, WithoutALogoTheKnobsCloseInAndANarrowHeaderHidesTheMeters)
{
    HeaderBar header(processor, juce::Image());
    header.setBounds(0, 0, 1092, 74);
    EXPECT_FLOAT_EQ(header.getLogoArea().getWidth(), 0.0f);
    EXPECT_EQ(header.logoHit.getWidth(), 0);
    // With a logo of no width each knob keeps its 14 px from the centre line. The left one also
    // needs its own 56 px, so it starts 14 + 56 = 70 before the centre.
    EXPECT_EQ(header.inKnob.getX(), 546 - 70);
    EXPECT_EQ(header.outKnob.getX(), 546 + 14);

    // The logo, both knobs and their gaps take about 255 + 112 + 28 = 395 px, which leaves some 52
    // px a side at a width of 500.
    HeaderBar narrow(processor, logoSizedImage());
    narrow.setBounds(0, 0, 500, 74);
    EXPECT_FALSE(narrow.inputMeter.isVisible());
    EXPECT_FALSE(narrow.outputMeter.isVisible());
    narrow.setBounds(0, 0, 0, 0); // squeezed to nothing: still no failure
    // Painting with empty bounds has no result to compare; the test passes by getting through it.
    narrow.createComponentSnapshot({1, 1});
}

// One push and what the meter must read straight after it: the peak is a linear gain, the level
// and hold are in dB.
struct MeterTick
{
    float peak;
    float level;
    float hold;
};

TEST_F(HeaderBarTest, MeterRisesAtOnceFallsAndHolds)
{
    LevelMeter meter;
    // Full scale, then silence: the bar falls 1.6 dB a tick, the hold stays 30 ticks and then falls 1.2 dB.
    std::vector<MeterTick> ticks{{1.0f, 0.0f, 0.0f}};
    // Tick 0 sets the hold, and ticks 1 to 30 are the ones it stays for. At tick 30 the bar is
    // already down to -48 dB while the hold is still at 0.
    for (int i = 1; i <= 30; ++i)
        ticks.push_back({0.0f, -1.6f * static_cast<float>(i), 0.0f});
    ticks.push_back({0.0f, -1.6f * 31.0f, -1.2f});
    ticks.push_back({0.0f, -1.6f * 32.0f, -2.4f});
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        // Both channels get the same peak, and channel 0 is the one checked.
        meter.pushPeaks(ticks[i].peak, ticks[i].peak);
        EXPECT_NEAR(meter.level(0), ticks[i].level, 1e-3f) << "tick " << i;
        EXPECT_NEAR(meter.hold(0), ticks[i].hold, 1e-3f) << "tick " << i;
    }

    // The hold never falls below the bar, and the floor is -80 dB.
    LevelMeter quiet;
    // A gain of 0.001 is 20 * log10(0.001) = -60 dB. Zero has no finite value in dB and must read
    // as the floor.
    quiet.pushPeaks(0.001f, 0.0f);
    EXPECT_NEAR(quiet.level(0), -60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(quiet.level(1), -80.0f);
    // Forty ticks outlast the hold's thirty, so a hold that ignored the bar could have sunk a
    // further 10 * 1.2 = 12 dB. The 1e-9 on the other channel is -180 dB, which must be clamped to
    // the floor.
    for (int i = 0; i < 40; ++i)
        quiet.pushPeaks(0.001f, 1e-9f);
    EXPECT_NEAR(quiet.hold(0), -60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(quiet.level(1), -80.0f);
}

TEST_F(HeaderBarTest, MeterBarsAreDrawnToTheirLevel)
{
    LevelMeter meter;
    meter.setBounds(0, 0, 200, 40);
    meter.pushPeaks(0.5f, 0.001f); // about -6 dB: nine-tenths; -60 dB: empty
    const auto image = meter.createComponentSnapshot(meter.getLocalBounds());
    // The bars' middle rows are 15 and 26. Channel 0's bar ends near x = 180, so the probes at 170
    // and 190 stand on either side of its end.
    const auto upper = 40 / 2 - 9 + 4; // middle of channel 0's bar
    const auto lower = upper + 11;
    EXPECT_GT(image.getPixelAt(170, upper).getRed(), 0x80) << "filled at 85 %";
    EXPECT_LT(image.getPixelAt(190, upper).getRed(), 0x40) << "empty at 95 %";
    EXPECT_LT(image.getPixelAt(20, lower).getRed(), 0x40) << "-60 dB shows an empty bar";
}

TEST_F(HeaderBarTest, AMovingMeterRepaintsOnlyBetweenItsOldAndNewEnds)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> before; // peaks pushed first
        std::pair<float, float> next;
        // True where the change is small enough that the repainted area must be much narrower than
        // the meter.
        bool narrow;
    };
    // A peak, then a steady lower level until the held peak's time is up: the next tick only moves the hold.
    std::vector<std::pair<float, float>> holdRunsOut{{0.5f, 0.5f}};
    // At 1.6 dB a tick the bars drop from -6 dB to their steady -8 and -10.5 dB within three
    // ticks, so they are at rest long before the hold starts to fall.
    holdRunsOut.insert(holdRunsOut.end(), 30, {0.4f, 0.3f});
    const std::vector<Case> cases{
        {"a small rise", {{0.3f, 0.3f}}, {0.33f, 0.31f}, true},
        {"a fall below a held peak", {{0.5f, 0.5f}}, {0.0f, 0.0f}, true},
        {"the hold falling after its time", holdRunsOut, {0.4f, 0.3f}, true},
        {"from silence to full scale", {}, {1.0f, 0.7f}, false},
        {"one channel only", {{0.2f, 0.0f}}, {0.0f, 0.6f}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelMeter meter;
        meter.setBounds(0, 0, 300, 40);
        for (const auto& [a, b] : c.before)
            meter.pushPeaks(a, b);
        // What the screen shows before the tick, and what stays there outside the repainted area.
        const auto before = meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
        const auto requests = meter.getRepaintRequests();
        meter.pushPeaks(c.next.first, c.next.second);
        // Both channels' changes must go into a single request, since only the last area is looked
        // at below.
        ASSERT_EQ(meter.getRepaintRequests(), requests + 1);
        const auto area = meter.getLastRepaintArea();
        EXPECT_LE(area.getHeight(), 22) << "only the bars' rows";
        if (c.narrow)
        {
            EXPECT_LT(area.getWidth(), 60);
        }
        // The limits above keep the area from being too large; this keeps it from being too small,
        // as a changed pixel outside it would be left stale.
        EXPECT_EQ(PanelTestSupport::pixelsAPartialRepaintGetsWrong(meter, before, area), 0);
    }
}

TEST_F(HeaderBarTest, EachTickDrainsThePeakTaps)
{
    HeaderBar header(processor, logoSizedImage());
    processor.editorFeed().inputPeak[0] = 1.0f;
    processor.editorFeed().inputPeak[1] = 0.5f;
    processor.editorFeed().outputPeak[0] = 0.25f;
    // The tick is called directly, so the test needs no running timer. It must read each peak and
    // set it back to zero.
    header.timerCallback();
    EXPECT_NEAR(header.inputMeter.level(0), 0.0f, 1e-4f);
    EXPECT_NEAR(header.inputMeter.level(1), -6.0206f, 1e-3f);
    EXPECT_NEAR(header.outputMeter.level(0), -12.0412f, 1e-3f);
    EXPECT_EQ(processor.editorFeed().inputPeak[0].load(), 0.0f);
    EXPECT_EQ(processor.editorFeed().outputPeak[0].load(), 0.0f);
    header.timerCallback();
    // The second tick finds zero and lets the bar fall by one step. A peak left in place would
    // have held it at 0 dB.
    EXPECT_NEAR(header.inputMeter.level(0), -1.6f, 1e-4f) << "a peak is shown once";
}

TEST_F(HeaderBarTest, TheMakersMarkOpensItsPageOnlyForAClickThatEndsOnIt)
{
    HeaderBar header(processor, logoSizedImage());
    header.setBounds(0, 0, 1092, 74);
    auto& brand = header.brand;
    juce::StringArray opened;
    // Replacing the opener records the address instead of starting a browser.
    brand.openPage = [&](const juce::URL& url) { opened.add(url.toString(false)); };

    // The mark is 110 by 18 px, so x = 200 is outside it and (50, 9) is inside.
    brand.mouseUp(UiTestSupport::mouseAt(brand, {200.0f, 5.0f}));
    EXPECT_TRUE(opened.isEmpty()) << "released outside the mark";
    brand.mouseUp(UiTestSupport::mouseAt(brand, {50.0f, 9.0f}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], TESSARINE_PLUGINS_URL);
    EXPECT_EQ(brand.getTooltip(), TESSARINE_PLUGINS_URL);
    EXPECT_EQ(header.logoHit.getTooltip(), "About Tessarine");
}
} // namespace
