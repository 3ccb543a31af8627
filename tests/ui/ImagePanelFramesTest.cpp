// The frame strip under a sequence and under the canvas: choosing, moving, adding and removing frames with
// the mouse, and painting the frame chosen.
#include "ImagePanelTestSupport.h"
#include "UiTestSupport.h"

using namespace ImagePanelTestSupport;

namespace
{
void clickTile(FrameStrip& strip, int tile,
               juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto at = strip.tileBounds(tile).getCentre().toFloat();
    strip.mouseDown(UiTestSupport::mouseAt(strip, at, 1, modifiers));
    strip.mouseUp(UiTestSupport::mouseAt(strip, at, 1, modifiers));
}

std::vector<juce::String> frameNames(const TessarineProcessor& processor)
{
    std::vector<juce::String> names;
    for (const auto& picture : processor.savedPictures())
        names.push_back(picture.name);
    return names;
}

juce::MemoryBlock framesFilled(juce::Colour colour)
{
    return TestSupport::makePicture(16, 12, [colour](juce::Graphics& g) { g.fillAll(colour); });
}
} // namespace

TEST_F(ImagePanelTest, TheFrameStripChoosesMovesAddsAndRemovesFrames)
{
    ASSERT_TRUE(processor
                    .loadPictures(std::vector<PictureFile>{{"a.png", framesFilled(juce::Colours::red)},
                                                           {"b.png", framesFilled(juce::Colours::lime)},
                                                           {"c.png", framesFilled(juce::Colours::blue)}})
                    .isEmpty());
    settle();
    auto& strip = panel->frameStrip;
    ASSERT_TRUE(strip.isVisible());
    ASSERT_EQ(strip.count(), 3);
    // Thumbnails as the filter hears them: the first is red.
    const auto shot = panel->createComponentSnapshot(panel->getLocalBounds());
    const auto first = panel->getLocalPoint(&strip, strip.tileBounds(0).getCentre());
    EXPECT_EQ(shot.getPixelAt(first.x, first.y), juce::Colours::red);

    clickTile(strip, 2);
    EXPECT_EQ(processor.parameterState().getRawParameterValue("frame")->load(), 3.0f);
    EXPECT_EQ(strip.chosen(), 2);

    // Dragged from the first tile onto the last: a, b, c become b, c, a, and the moved frame stays chosen.
    const auto from = strip.tileBounds(0).getCentre().toFloat();
    const auto to = strip.tileBounds(2).getCentre().toFloat();
    strip.mouseDown(UiTestSupport::mouseAt(strip, from));
    strip.mouseDrag(UiTestSupport::mouseAt(strip, to));
    strip.mouseUp(UiTestSupport::mouseAt(strip, to));
    EXPECT_EQ(frameNames(processor), (std::vector<juce::String>{"b.png", "c.png", "a.png"}));
    EXPECT_EQ(strip.chosen(), 2);
    settle();

    // The + tile adds a black frame at the end and chooses it; duplicating copies a frame's bytes, even when
    // the frame added before has not reached the strip yet.
    clickTile(strip, strip.count());
    EXPECT_EQ(frameNames(processor), (std::vector<juce::String>{"b.png", "c.png", "a.png", "New frame"}));
    strip.duplicate(0);
    EXPECT_EQ(frameNames(processor),
              (std::vector<juce::String>{"b.png", "b.png", "c.png", "a.png", "New frame"}));
    settle();
    EXPECT_EQ(strip.count(), 5);
    EXPECT_EQ(strip.chosen(), 1);

    // Removed down to one frame, the last one stays, and the panel says why.
    for (int i = 0; i < 4; ++i)
    {
        strip.remove(0);
        settle();
    }
    EXPECT_EQ(frameNames(processor), (std::vector<juce::String>{"New frame"}));
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    panel->setPainting(true);
    strip.remove(0);
    EXPECT_EQ(frameNames(processor), (std::vector<juce::String>{"New frame"}));
    EXPECT_EQ(panel->getErrorText(), "A sequence keeps at least one frame.");
}

// In paint mode the strip says which frame the strokes go to: a single picture grows a frame with +, and the
// frame chosen is the one painted.
TEST_F(ImagePanelTest, PaintingGoesToTheFrameChosenInTheStrip)
{
    ASSERT_TRUE(processor.loadPicture(framesFilled(juce::Colours::red), "red.png").isEmpty());
    settle();
    panel->setPainting(true);
    panel->timerCallback();
    auto& strip = panel->frameStrip;
    ASSERT_TRUE(strip.isVisible());
    clickTile(strip, strip.count());
    settle();
    ASSERT_EQ(strip.count(), 2);
    EXPECT_EQ(strip.chosen(), 1);
    panel->timerCallback();

    const auto area = panel->getPreviewArea().toFloat();
    const auto at = area.getCentre();
    panel->mouseDown(UiTestSupport::mouseAt(*panel, at));
    panel->mouseUp(UiTestSupport::mouseAt(*panel, at));
    const auto names = frameNames(processor);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "red.png");
    EXPECT_EQ(names[1], "New frame (painted)");

    clickTile(strip, 0);
    panel->timerCallback();
    panel->mouseDown(UiTestSupport::mouseAt(*panel, at.translated(20.0f, 0.0f)));
    panel->mouseUp(UiTestSupport::mouseAt(*panel, at.translated(20.0f, 0.0f)));
    EXPECT_EQ(frameNames(processor), (std::vector<juce::String>{"red.png (painted)", "New frame (painted)"}));
}
