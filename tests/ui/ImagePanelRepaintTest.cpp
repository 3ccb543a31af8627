#include "ImagePanelTestSupport.h"

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

TEST_F(ImagePanelTest, StoppedTransportCostsNoRepaintsAfterTheFirstTick)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto start = panel->getRepaintRequests();
    panel->timerCallback();
    EXPECT_EQ(panel->getRepaintRequests(), start + 1);
    for (int i = 0; i < 30; ++i)
        panel->timerCallback();
    EXPECT_EQ(panel->getRepaintRequests(), start + 1);
}

TEST_F(ImagePanelTest, ScanMovesRepaintOnlyAboveTheThreshold)
{
    panel->timerCallback();
    struct Case
    {
        float position;
        bool repaints;
    };
    // Each step is measured from the previous tick's position.
    const Case cases[]{{0.0002f, false}, {0.0004f, false}, {0.0020f, true}, {0.0024f, false},
                       {0.5f, true},     {0.4990f, true},  {0.4990f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        const auto before = panel->getRepaintRequests();
        processor.editorFeed().scanPosition = c.position;
        panel->timerCallback();
        EXPECT_EQ(panel->getLastScanPos(), c.position);
        EXPECT_EQ(panel->getRepaintRequests() - before, c.repaints ? 1 : 0);
    }
}

// Painting only where the line was and where it is must give the picture a whole repaint gives (within the
// rounding of anti-aliased edges, which a clipped fill computes a level or two apart).
TEST_F(ImagePanelTest, AMovingScanLineRepaintsOnlyWhereItWasAndWhereItIs)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    settle();
    struct Case
    {
        float from;
        float to;
    };
    // A frame's step, a jump, a wrap to the start, and both edges.
    for (const auto& c :
         {Case{0.30f, 0.31f}, Case{0.2f, 0.7f}, Case{0.97f, 0.02f}, Case{0.5f, 0.0f}, Case{0.5f, 1.0f}})
    {
        SCOPED_TRACE(juce::String(c.from) + " to " + juce::String(c.to));
        processor.editorFeed().scanPosition = c.from;
        panel->timerCallback();
        auto partly = snapshot();
        processor.editorFeed().scanPosition = c.to;
        const auto before = panel->getRepaintRequests();
        panel->timerCallback();
        EXPECT_EQ(panel->getRepaintRequests(), before + 1);

        juce::RectangleList<int> repainted(panel->scanLineArea(c.from));
        repainted.add(panel->scanLineArea(c.to));
        for (const auto& strip : repainted)
            EXPECT_LE(strip.getWidth(), 13);
        {
            juce::Graphics g(partly);
            g.reduceClipRegion(repainted);
            panel->paintEntireComponent(g, false);
        }
        EXPECT_EQ(countDifferingPixels(partly, snapshot()), 0);
    }
}
