// A sequence in the image panel: its row of controls over the picture, and the frame that plays.
#include "ImagePanelTestSupport.h"

using namespace ImagePanelTestSupport;

TEST_F(ImagePanelTest, ASequenceShowsItsControlsAndTheFramePlaying)
{
    const auto single = panel->getPreviewArea();
    EXPECT_FALSE(panel->sequenceRow.isVisible());

    const auto red =
        TestSupport::makePicture(16, 12, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    const auto blue =
        TestSupport::makePicture(16, 12, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); });
    ASSERT_TRUE(processor.loadPictures(std::vector<PictureFile>{{"a.png", red}, {"b.png", blue}}).isEmpty());
    settle();
    EXPECT_TRUE(panel->sequenceRow.isVisible());
    EXPECT_LT(panel->sequenceRow.getBottom(), panel->getPreviewArea().getY());
    EXPECT_TRUE(panel->frameStrip.isVisible());
    EXPECT_EQ(panel->frameStrip.count(), 2);
    EXPECT_EQ(panel->frameStrip.getBottom(), single.getBottom());
    EXPECT_GT(panel->frameStrip.getY(), panel->getPreviewArea().getBottom());
    EXPECT_EQ(panel->sequenceRow.playingLabel.getText(), "frame 1 of 2");
    const auto centre = panel->getPreviewArea().getCentre();
    EXPECT_EQ(snapshot().getPixelAt(centre.x + 40, centre.y), juce::Colours::red);

    // The frame the audio thread says it plays is the one shown.
    processor.editorFeed().playingFrame.store(1);
    panel->timerCallback();
    EXPECT_EQ(panel->sequenceRow.playingLabel.getText(), "frame 2 of 2");
    EXPECT_EQ(snapshot().getPixelAt(centre.x + 40, centre.y), juce::Colours::blue);

    // Its controls are the parameters'.
    TestSupport::setParameter(processor, "advance", static_cast<float>(Advance::random));
    EXPECT_EQ(panel->sequenceRow.advanceBox.getText(), "Random");

    // Painting takes the row's place; a single picture again has no row.
    panel->setPainting(true);
    EXPECT_FALSE(panel->sequenceRow.isVisible());
    panel->setPainting(false);
    ASSERT_TRUE(processor.loadPicture(red, "red.png").isEmpty());
    settle();
    EXPECT_FALSE(panel->sequenceRow.isVisible());
    EXPECT_FALSE(panel->frameStrip.isVisible());
    EXPECT_EQ(panel->getPreviewArea(), single);
}
