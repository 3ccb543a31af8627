// Paint mode: the canvas of the picture's own cells, the tool row, and the mouse and keys that paint.
#include "ImagePanelTestSupport.h"
#include "UiTestSupport.h"

using namespace ImagePanelTestSupport;

namespace
{
// The centre of a cell on the panel's canvas.
juce::Point<float> paintCellCentre(const ImagePanel& panel, int x, int y)
{
    const auto area = panel.getPreviewArea().toFloat();
    return {area.getX() + (static_cast<float>(x) + 0.5f) * area.getWidth() / ImageEngine::gridWidth,
            area.getY() + (static_cast<float>(y) + 0.5f) * area.getHeight() / ImageEngine::gridHeight};
}

void paintStroke(ImagePanel& panel, std::initializer_list<std::pair<int, int>> cells,
                 juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto first = *cells.begin();
    panel.mouseDown(
        UiTestSupport::mouseAt(panel, paintCellCentre(panel, first.first, first.second), 1, modifiers));
    juce::Point<float> at;
    for (const auto& [x, y] : cells)
    {
        at = paintCellCentre(panel, x, y);
        panel.mouseDrag(UiTestSupport::mouseAt(panel, at, 1, modifiers));
    }
    panel.mouseUp(UiTestSupport::mouseAt(panel, at, 1, modifiers));
}
} // namespace

// The canvas shows the picture before treatment and distortion, under the tool row; leaving paint mode brings
// the preview of what plays back, in the area it had.
TEST_F(ImagePanelTest, PaintModeShowsThePicturesOwnCellsUnderTheTools)
{
    ASSERT_TRUE(processor.loadPicture(colourfulPicture(), "colourful.png").isEmpty());
    TestSupport::setParameter(processor, "treatment", 1.0f); // Gray: the preview loses its colours
    settle();
    const auto previewArea = panel->getPreviewArea();
    EXPECT_FALSE(panel->paintTools.isVisible());

    panel->setPainting(true);
    panel->timerCallback();
    EXPECT_TRUE(panel->paintTools.isVisible());
    EXPECT_LT(panel->paintTools.getBottom(), panel->getPreviewArea().getY());
    // The frame strip, where a single picture can grow into a sequence, under the canvas.
    EXPECT_TRUE(panel->frameStrip.isVisible());
    EXPECT_EQ(panel->frameStrip.getBottom(), previewArea.getBottom());
    EXPECT_GT(panel->frameStrip.getY(), panel->getPreviewArea().getBottom());

    const auto shot = snapshot();
    const auto source = processor.paintSession().canvas();
    int matching = 0;
    for (int y = 5; y < 115; y += 11)
        for (int x = 3; x < 157; x += 13)
        {
            const auto at = paintCellCentre(*panel, x, y).toInt();
            const auto& cell = source.at(x, y);
            matching += shot.getPixelAt(at.x, at.y) == juce::Colour(cell.red, cell.green, cell.blue) ? 1 : 0;
        }
    // Guides and the scan line cover a few; the rest are the cells themselves, in colour.
    EXPECT_GT(matching, 100);

    panel->setPainting(false);
    EXPECT_FALSE(panel->paintTools.isVisible());
    EXPECT_EQ(panel->getPreviewArea(), previewArea);
    const auto gray = snapshot().getPixelAt(paintCellCentre(*panel, 3, 5).toInt().x,
                                            paintCellCentre(*panel, 3, 5).toInt().y);
    EXPECT_EQ(gray.getRed(), gray.getGreen());
}

// Left-drag paints with the tool, Shift makes a brush a straight line, right-drag erases; Ctrl+Z and
// Ctrl+Shift+Z undo and redo a stroke at a time. A click on the canvas paints rather than browses.
TEST_F(ImagePanelTest, TheMousePaintsCellsAndTheKeysUndoThem)
{
    panel->setPainting(true);
    panel->paintTools.inkButtons[0]->onClick(); // Left, in red
    const auto red = ImageEngine::PaintCell{255, 0, 0};
    const auto& canvas = [this]() -> const ImageEngine::PaintCanvas&
    { return processor.paintSession().canvas(); };

    paintStroke(*panel, {{10, 10}, {14, 10}});
    for (int x = 10; x <= 14; ++x)
        EXPECT_EQ(canvas().at(x, 10), red) << x;
    EXPECT_EQ(canvas().at(15, 10), ImageEngine::PaintCell{});

    paintStroke(
        *panel, {{20, 20}, {40, 60}, {24, 24}},
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    for (int i = 20; i <= 24; ++i)
        EXPECT_EQ(canvas().at(i, i), red) << i;
    EXPECT_EQ(canvas().at(30, 40), ImageEngine::PaintCell{}) << "the line follows the mouse to where it ends";

    paintStroke(*panel, {{12, 10}}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(canvas().at(12, 10), ImageEngine::PaintCell{});
    EXPECT_EQ(canvas().at(13, 10), red) << "a one-cell brush erases one cell";

    const auto ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress('z', ctrl, 0)));
    EXPECT_EQ(canvas().at(12, 10), red);
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress('z', ctrl, 0)));
    EXPECT_EQ(canvas().at(22, 22), ImageEngine::PaintCell{});
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress('z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(canvas().at(22, 22), red);
    EXPECT_TRUE(panel->paintTools.undoButton.isEnabled());
    EXPECT_TRUE(panel->paintTools.redoButton.isEnabled()) << "the eraser's stroke is still to redo";
    EXPECT_EQ(browseCalls, 0);

    panel->setPainting(false);
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('z', ctrl, 0)));
    EXPECT_EQ(processor.getImageName(), "Painted");
}
