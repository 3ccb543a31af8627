/*
 * Checks where the visualiser panel puts its parts and whether its lettering can be read. Some
 * tests resize the panel, ask it for the plot area, pills, legend or labels and compare these with
 * numbers worked out from the size; others render it to an image and count or measure lit pixels
 * beside the plot. Where a test changes a parameter it runs frame() before the snapshot, so that
 * the panel has ticked with the new state. Geometry is asked for after setBounds, since the plot
 * and the pill row follow the size.
 */
#include "SpectrumPanelTestSupport.h"
#include "ui/Palette.h"
#include "ui/UiDrawing.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SpectrumPanelTestSupport;

namespace
{
TEST_F(SpectrumPanelTest, LayoutPlacesPillsAndPlot)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> plot;
    };
    // The plot keeps 36 pixels free on the left, 12 on the right, 40 above and 26 below. At
    // 711x174 that leaves 711 - 48 = 663 by 174 - 66 = 108; at 100x60 the height would come to -6
    // and has to stop at 0.
    const Case cases[] = {
        {711, 174, {36, 40, 663, 108}},
        {400, 300, {36, 40, 352, 234}},
        {100, 60, {36, 40, 52, 0}},
        {20, 20, {36, 40, 0, 0}},
    };
    // Read once before the loop: this is the width the pills ask for, not the width a given panel
    // leaves them.
    const auto row = panel->getViewPills().rowWidth();
    for (const auto& c : cases)
    {
        panel->setBounds(0, 0, c.width, c.height);
        // The pills end at the right margin; a panel too narrow for them gives them what it has.
        const auto width = std::min(row, std::max(0, c.width - 24));
        // At width 20 nothing is left for the pills: width is 0 and the row is expected at x = 20
        // - 12 - 0 = 8, still 24 high.
        EXPECT_EQ(panel->getViewPills().getBounds(), juce::Rectangle<int>(c.width - 12 - width, 8, width, 24))
            << c.width << "x" << c.height;
        EXPECT_EQ(panel->getPlotArea(), c.plot) << c.width << "x" << c.height;
    }

    const auto& pills = panel->getViewPills().getPills();
    // Fatal, because the lines below index three pills.
    ASSERT_EQ(pills.size(), 3);
    EXPECT_EQ(pills[0]->getButtonText(), "EQ Curve");
    EXPECT_EQ(pills[1]->getButtonText(), "Spectrum");
    EXPECT_EQ(pills[2]->getButtonText(), "Spectrogram");
    EXPECT_EQ(pills[0]->getHeight(), 22);
}

TEST_F(SpectrumPanelTest, ViewPillsSitAgainstTheRightEdgeInOneRow)
{
    const auto& pills = panel->getViewPills().getPills();
    ASSERT_EQ(pills.size(), 3);
    // A pill's bounds are relative to the row that holds it, so the row's position is added before
    // comparing with the panel's width.
    const auto last = pills.getLast()->getBounds() + panel->getViewPills().getPosition();
    EXPECT_EQ(last.getRight(), panel->getWidth() - 12);
    for (const auto* pill : pills)
        EXPECT_EQ(pill->getY(), 0);
}

TEST_F(SpectrumPanelTest, SpectrogramLabelsAreSpacedAndClearOfThePlot)
{
    // With 66 pixels of vertical margin these heights leave plots of 54, 124 and 334 pixels, from
    // cramped to roomy.
    for (const auto height : {120, 190, 400})
    {
        panel->setBounds(0, 0, 700, height);
        const auto plot = panel->getPlotArea();
        const auto labels = panel->sideFrequencyLabels();
        ASSERT_FALSE(labels.empty()) << height;
        for (size_t i = 0; i < labels.size(); ++i)
        {
            EXPECT_LE(labels[i].area.getRight() + 6.0f, plot.getX()) << labels[i].text;
            if (i > 0)
            {
                // The list climbs the panel, so the earlier label is the lower one and the gap
                // runs from its top to the bottom of the next.
                EXPECT_GE(labels[i - 1].area.getY() - labels[i].area.getBottom(), 3.0f) << labels[i].text;
            }
        }
    }
}

TEST_F(SpectrumPanelTest, TheSpectrumViewHasALevelScale)
{
    TestSupport::setParameter(processor, "view", 1.0f);
    frame();
    // Drawn at double scale, so a panel coordinate has to be doubled to find its pixel in the
    // image.
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 2.0f);
    const auto plot = panel->getPlotArea();
    for (const auto level : {0.0f, -24.0f, -48.0f, -72.0f})
    {
        const auto y = panel->yForSpectrumLevel(level);
        // A 24 by 12 box centred on the level's height and ending 4 pixels short of the plot;
        // doubled, it covers 48 by 24 image pixels.
        const auto label = juce::Rectangle<float>(plot.getX() - 28.0f, y - 6.0f, 24.0f, 12.0f) * 2.0f;
        int lit = 0;
        for (int py = static_cast<int>(label.getY()); py < static_cast<int>(label.getBottom()); ++py)
            for (int px = static_cast<int>(label.getX()); px < static_cast<int>(label.getRight()); ++px)
                lit += image.getPixelAt(px, py).getBrightness() > 0.35f ? 1 : 0;
        EXPECT_GT(lit, 6) << "no label at " << level << " dB";
    }
}

// The sign of a negative level reads as a minus, not a dot: in the EQ Curve view "−24" is wider than "24" by
// a sign about as wide as a digit, at scale 1 where a hyphen shrinks to a pixel or two.
TEST_F(SpectrumPanelTest, NegativeLevelsCarryARealMinusSign)
{
    frame();
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    const auto plot = panel->getPlotArea();
    const auto inkWidth = [&](float level)
    {
        const auto y = panel->yForCurveLevel(level);
        const auto label = juce::Rectangle<float>(plot.getX() - 28.0f, y - 6.0f, 24.0f, 12.0f).toNearestInt();
        // The limits start crossed over, so that the first lit pixel sets both. A blank box gives
        // minus its width, -24, and not a believable size.
        int left = label.getRight();
        int right = label.getX();
        for (int py = label.getY(); py < label.getBottom(); ++py)
            for (int px = label.getX(); px < label.getRight(); ++px)
                if (image.getPixelAt(px, py).getBrightness() > 0.3f)
                {
                    left = std::min(left, px);
                    // One past the lit pixel, so a single lit column counts as a width of 1.
                    right = std::max(right, px + 1);
                }
        return right - left;
    };
    // Both labels hold the same digits, so their widths cancel out and the sign with its spacing
    // remains.
    EXPECT_GE(inkWidth(-24.0f) - inkWidth(24.0f), 4);
    EXPECT_GE(inkWidth(-12.0f) - inkWidth(12.0f), 4);
}

TEST_F(SpectrumPanelTest, APlotUnderTwentyPixelsShowsOnlyTheFrame)
{
    const struct
    {
        int width, height;
        // The sizes sit on both sides of the limit: height 86 leaves a plot of 86 - 66 = 20 and is
        // drawn, 85 leaves 19 and is not; width 68 leaves 20 and 67 leaves 19.
        bool wellDrawn;
    } cases[] = {{711, 174, true}, {711, 86, true}, {711, 85, false}, {67, 174, false}, {68, 174, true}};
    for (const auto& c : cases)
    {
        panel->setBounds(0, 0, c.width, c.height);
        const auto plot = panel->getPlotArea();
        const auto image = render();
        // Just inside the well's top-left, above the plot: only the well colours it.
        const auto pixel =
            image.getPixelAt(static_cast<int>(plot.getX()) - 1, static_cast<int>(plot.getY()) - 2);
        EXPECT_EQ(pixel == Palette::background, c.wellDrawn) << c.width << "x" << c.height;
    }
}
// In EQ mode a white, a mid-grey and a black picture put both curves at +24, 0 and -24 dB: the legend, in
// the title row between the lettering and the view pills, reads the same over all three, and in the
// Spectrum view too it stays off the plot.
TEST_F(SpectrumPanelTest, TheLegendStaysClearOfTheCurves)
{
    set("mask_mode", 1.0f);
    set("depth", 1.0f);
    set("view", 0.0f);
    // Kept in the order white, grey, black; the pixel checks below rely on index 0 being white and
    // 2 black.
    std::vector<juce::Image> renders;
    for (const auto colour :
         {juce::Colours::white, juce::Colour::fromRGB(128, 128, 128), juce::Colours::black})
    {
        loadPlainPicture(colour);
        frame();
        renders.push_back(render());
    }

    const auto legend = panel->legendArea().getSmallestIntegerContainer();
    const auto title = getSectionTitleImage("VISUALIZER");
    ASSERT_TRUE(title.isValid());
    // The lettering starts at x = 18 and is scaled to a height of 12 with its proportions kept: a
    // title image of 200 by 24 would end at 18 + 100 = 118.
    const auto titleRight = 18 + title.getWidth() * 12 / title.getHeight();
    EXPECT_GT(legend.getX(), titleRight + 8) << "over the title lettering";
    EXPECT_LE(legend.getRight(), panel->getViewPills().getX()) << "under the view pills";
    const auto plotFrame = panel->getPlotArea().expanded(4.0f).getSmallestIntegerContainer();
    EXPECT_FALSE(legend.intersects(plotFrame));

    int cyan = 0;
    int orange = 0;
    int differing = 0;
    for (int y = legend.getY(); y < legend.getBottom(); ++y)
        for (int x = legend.getX(); x < legend.getRight(); ++x)
        {
            const auto c = renders[0].getPixelAt(x, y);
            cyan += c.getBlue() > 150 && c.getGreen() > 150 && c.getRed() < 120 ? 1 : 0;
            orange += isOrange(c) ? 1 : 0;
            // The later renders are each compared with the first, so one changed pixel in either
            // is enough to fail.
            for (size_t i = 1; i < renders.size(); ++i)
                differing += renders[i].getPixelAt(x, y) != c ? 1 : 0;
        }
    EXPECT_GT(cyan, 20) << "no LEFT";
    EXPECT_GT(orange, 20) << "no RIGHT";
    EXPECT_EQ(differing, 0) << "a curve runs over the legend";
    // The curves did move between the pictures.
    const auto top = rowFor(24.0f);
    const auto x = juce::roundToInt(panel->getPlotArea().getCentreX());
    // Without this, a panel that ignored the pictures would also give zero differing pixels. On
    // the +24 dB row the white picture has a curve and the black one has not.
    EXPECT_NE(renders[0].getPixelAt(x, top), renders[2].getPixelAt(x, top));

    set("view", 1.0f);
    frame();
    // An empty rectangle intersects nothing, so the next check would mean little without this one.
    EXPECT_FALSE(panel->legendArea().isEmpty());
    EXPECT_FALSE(panel->legendArea().getSmallestIntegerContainer().intersects(plotFrame));
}

} // namespace
