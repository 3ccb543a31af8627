/*
 * Checks the scrolling spectrogram, its colours and the band levels of the spectrum. While view 2
 * is shown the panel writes one column of a 480 by 160 picture per frame, and
 * getSpectrogramColumn() gives the column that the next frame will fill; view 1 updates the input
 * and output bands without touching the picture, and view 0 does neither. Tests that need a signal
 * play it first, then choose the view, then step frame() and look at the picture, the bands or the
 * rendered panel.
 */
#include "SpectrumPanelTestSupport.h"
#include "ui/Palette.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SpectrumPanelTestSupport;

namespace
{
// The picture has its lowest band at the bottom, so this band is at row 159 - 90 = 69.
constexpr int bandOf1kHz = 90; // 20 * 1000^(90/159) = 997.6 Hz

int brightness(juce::Colour c)
{
    // A plain sum from 0 to 765. Over the colour map's stops it climbs without a dip, 58, 180,
    // 288, 360, 427, 671, so a brighter pixel means a louder level.
    return c.getRed() + c.getGreen() + c.getBlue();
}

TEST_F(SpectrumPanelTest, ColourMapRunsThroughTheSixInfernoStops)
{
    struct Case
    {
        float level;
        juce::uint32 argb;
    };
    // The six stops are 16.8 dB apart from -84 to 0 dB. The entries at -200 and 12 check that
    // levels outside that range take the nearest end's colour.
    const Case cases[] = {
        {-84.0f, 0xff0d111cu}, {-200.0f, 0xff0d111cu}, {-67.2f, 0xff420a68u}, {-50.4f, 0xff932667u},
        {-33.6f, 0xffdd513au}, {-16.8f, 0xfffca50au},  {0.0f, 0xfffcffa4u},   {12.0f, 0xfffcffa4u},
    };
    for (const auto& c : cases)
    {
        const auto colour = SpectrumPanel::spectrogramColour(c.level);
        const juce::Colour expected(c.argb);
        EXPECT_EQ(colour.getAlpha(), 255) << c.level;
        EXPECT_NEAR(colour.getRed(), expected.getRed(), 1) << c.level;
        EXPECT_NEAR(colour.getGreen(), expected.getGreen(), 1) << c.level;
        EXPECT_NEAR(colour.getBlue(), expected.getBlue(), 1) << c.level;
    }

    // Halfway between stops 2 and 3.
    const auto middle = SpectrumPanel::spectrogramColour(-42.0f);
    // -42 dB is midway between -50.4 and -33.6, so red should be near (147 + 221) / 2 = 184.
    EXPECT_NEAR(middle.getRed(), (0x93 + 0xdd) / 2, 2);
    EXPECT_NEAR(middle.getGreen(), (0x26 + 0x51) / 2, 2);
    EXPECT_NEAR(middle.getBlue(), (0x67 + 0x3a) / 2, 2);
}

TEST_F(SpectrumPanelTest, SilenceInTheSpectrogramIsThePlotsOwnFloor)
{
    // A column of silence then looks the same as a part of the picture not yet written, which is
    // transparent and lets the background through.
    EXPECT_EQ(SpectrumPanel::spectrogramColour(SpectrumAnalyser::floorDb), Palette::background);
}

TEST_F(SpectrumPanelTest, SpectrogramWrapsAfter480Columns)
{
    set("view", 2.0f);
    // This stays a view of the panel's own pixels, so the checks below see what later frames
    // write.
    const auto& picture = panel->getSpectrogramImage();
    ASSERT_EQ(picture.getWidth(), 480);
    ASSERT_EQ(picture.getHeight(), 160);
    EXPECT_EQ(picture.getPixelAt(0, 80).getAlpha(), 0) << "starts cleared";

    // No sound is played: silent frames must still write opaque columns. After 479 of them columns
    // 0 to 478 are filled and 479 is next.
    for (int tick = 1; tick <= 479; ++tick)
        frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 479);
    EXPECT_EQ(picture.getPixelAt(479, 80).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(478, 80).getAlpha(), 255);

    frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 0) << "wrapped once";
    for (int x = 0; x < 480; ++x)
        ASSERT_EQ(picture.getPixelAt(x, 80).getAlpha(), 255) << x;

    frame();
    // Frame 481 writes over column 0, the oldest one, and moves on.
    EXPECT_EQ(panel->getSpectrogramColumn(), 1);
}

TEST_F(SpectrumPanelTest, OtherViewsLeaveThePictureWhereItStopped)
{
    playSine(1000.0);
    set("view", 2.0f);
    for (int tick = 0; tick < 100; ++tick)
        frame();
    ASSERT_EQ(panel->getSpectrogramColumn(), 100);
    // A juce::Image shares its pixels when copied, so only createCopy() keeps the state of this
    // moment.
    const auto before = panel->getSpectrogramImage().createCopy();

    set("view", 1.0f);
    for (int tick = 0; tick < 50; ++tick)
        frame();
    set("view", 0.0f);
    for (int tick = 0; tick < 50; ++tick)
        frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 100);
    const auto& picture = panel->getSpectrogramImage();
    for (int x = 0; x < 480; x += 7)
        for (int y = 0; y < 160; y += 3)
            ASSERT_EQ(picture.getPixelAt(x, y), before.getPixelAt(x, y)) << x << "," << y;

    set("view", 2.0f);
    frame();
    // The picture goes on where it stopped: this frame fills column 100, and 101 is still empty.
    EXPECT_EQ(panel->getSpectrogramColumn(), 101);
    EXPECT_EQ(picture.getPixelAt(100, 159 - bandOf1kHz).getAlpha(), 255);
    EXPECT_EQ(picture.getPixelAt(101, 159 - bandOf1kHz).getAlpha(), 0);
}

TEST_F(SpectrumPanelTest, OnlyTheShownViewAnalyses)
{
    playSine(1000.0);
    frame(); // view 0: no analysis
    // Exact equality holds because the bands are still at their starting level, not merely quiet.
    for (const auto level : panel->getInputBands())
        ASSERT_EQ(level, SpectrumAnalyser::floorDb);
    for (const auto level : panel->getOutputBands())
        ASSERT_EQ(level, SpectrumAnalyser::floorDb);
    EXPECT_EQ(panel->getSpectrogramColumn(), 0);

    set("view", 1.0f);
    frame();
    EXPECT_GT(panel->getInputBands()[bandOf1kHz], -60.0f);
    EXPECT_GT(panel->getOutputBands()[bandOf1kHz], -60.0f);
    EXPECT_EQ(panel->getSpectrogramColumn(), 0);
}

TEST_F(SpectrumPanelTest, AOneKilohertzSineLightsItsRowAndPeaksThereInTheSpectrum)
{
    playSine(1000.0);

    set("view", 2.0f);
    for (int tick = 0; tick < 30; ++tick)
        frame();
    const auto& picture = panel->getSpectrogramImage();
    // The counter names the next column to fill, so the newest is one before it: 29 after 30
    // frames.
    const auto newest = panel->getSpectrogramColumn() - 1;
    int brightestRow = 0;
    for (int y = 0; y < 160; ++y)
        if (brightness(picture.getPixelAt(newest, y)) > brightness(picture.getPixelAt(newest, brightestRow)))
            brightestRow = y;
    EXPECT_NEAR(brightestRow, 159 - bandOf1kHz, 1);

    // Drawn: the newest column ends at the right edge, the bright row at the height of 1 kHz, and the
    // still empty part of the picture on the left.
    const auto plot = panel->getPlotArea();
    auto image = render();
    const auto y1k = static_cast<int>(panel->yForFrequency(1000.0));
    // 450 of the 480 columns are still empty, so the written part takes only the last sixteenth of
    // the plot's width.
    const auto split = plot.getX() + static_cast<float>(480 - 30) * plot.getWidth() / 480.0f;
    int brightestY = static_cast<int>(plot.getY());
    const auto rightColumn = static_cast<int>(plot.getRight()) - 2;
    for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
        if (brightness(image.getPixelAt(rightColumn, y)) >
            brightness(image.getPixelAt(rightColumn, brightestY)))
            brightestY = y;
    EXPECT_NEAR(brightestY, y1k, 2);
    // A sum over 300 lies above the 288 of the -50.4 dB stop, so this pixel shows the sine and not
    // the floor.
    EXPECT_GT(brightness(image.getPixelAt(static_cast<int>(split) + 6, y1k)), 300);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(split) - 3, y1k), Palette::background);

    set("view", 1.0f);
    for (int tick = 0; tick < 30; ++tick)
        frame();
    for (const auto* bands : {&panel->getInputBands(), &panel->getOutputBands()})
    {
        const auto loudest = std::max_element(bands->begin(), bands->end()) - bands->begin();
        EXPECT_NEAR(static_cast<int>(loudest), bandOf1kHz, 1);
    }
    // The drawn output curve peaks at the x of 1 kHz (right of the legend).
    image = render();
    // Larger than any row, so the first orange pixel found replaces it. If there is none, topX
    // stays at -1 and the last check fails.
    int topY = 1 << 20;
    int topX = -1;
    for (int x = static_cast<int>(plot.getX()) + 120; x < static_cast<int>(plot.getRight()); ++x)
        for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
            if (isOrange(image.getPixelAt(x, y)))
            {
                if (y < topY)
                {
                    topY = y;
                    topX = x;
                }
                // Only the topmost orange pixel of a column counts, as the curve's height there.
                break;
            }
    EXPECT_NEAR(static_cast<float>(topX), panel->xForFrequency(1000.0), 6.0f);
}
} // namespace
