#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
// A stroke is heard while the audio runs: the mask follows the canvas without anything else to do.
TEST(PaintingTest, StrokesAreHeardAsTheAudioRuns)
{
    TessarineProcessor processor;
    setParameter(processor, "mask_mode", 0.0f); // Gate: black is silence
    ASSERT_TRUE(
        processor
            .loadPicture(makePicture(16, 12, [](juce::Graphics& g) { g.fillAll(juce::Colours::black); }),
                         "black.png")
            .isEmpty());
    ASSERT_TRUE(processor.waitForMask(5000));
    prepare(processor, 48000.0);
    FakePlayHead head;
    const auto noise = makeNoise(2, 48000, 0.3f, 7);
    const auto silent = process(processor, noise, {512}, &head);
    const auto quiet = rms(silent[0], 24000, 48000);

    ImageEngine::PaintTool white;
    white.shape = ImageEngine::PaintShape::rectangle;
    auto& painting = processor.paintSession();
    painting.beginStroke(white, 0, 0);
    painting.moveStroke(159, 119);
    ASSERT_TRUE(processor.waitForMask(5000)); // before the mouse goes up
    const auto open = process(processor, noise, {512}, &head);
    EXPECT_GT(rms(open[0], 24000, 48000), 0.1);
    EXPECT_LT(quiet, 0.01);

    painting.endStroke();
    painting.undo();
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto closedAgain = process(processor, noise, {512}, &head);
    EXPECT_LT(rms(closedAgain[0], 24000, 48000), 0.01);
    EXPECT_EQ(processor.getImageName(), "black.png");
}
} // namespace
