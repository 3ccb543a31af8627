/*
 * Paints two strokes over a loaded picture in a processor, writes its state to a file and compares
 * a command-line render of that file with what the same processor plays. The state is taken after
 * the mask is ready and before playback, so both sides start from the same painting. Input, block
 * order and length must agree, since the samples are compared exactly.
 */
#include "CliFixture.h"

#include "core/TessarineProcessor.h"

namespace
{
// A painted picture needs nothing new to read it: the command line renders the saved state sample for sample
// as the plug-in that painted it plays.
TEST_F(CliFixture, APaintedStateRendersAsThePluginPlaysIt)
{
    TessarineProcessor painting;
    setParameter(painting, "mask_mode", 1.0f);
    const auto photo =
        makePicture(800, 600,
                    [](juce::Graphics& g)
                    {
                        g.setGradientFill(juce::ColourGradient(juce::Colours::teal, 0.0f, 0.0f,
                                                               juce::Colours::gold, 800.0f, 600.0f, false));
                        g.fillAll();
                    });
    ASSERT_TRUE(painting.loadPicture(photo, "photo.png").isEmpty());

    auto& session = painting.paintSession();
    ImageEngine::PaintTool tool;
    tool.size = 4;
    tool.ink = ImageEngine::PaintInk::left;
    tool.intensity = 0.7f;
    tool.repeatPeriod = 40;
    session.beginStroke(tool, 3, 20);
    session.moveStroke(12, 90);
    session.endStroke();
    // The tool is reused, so the rectangle keeps size 4, intensity 0.7 and repeat period 40 from
    // the first stroke; shape, ink and mirror change.
    tool.shape = ImageEngine::PaintShape::rectangle;
    tool.ink = ImageEngine::PaintInk::right;
    tool.mirror = true;
    session.beginStroke(tool, 20, 60);
    session.moveStroke(50, 100);
    session.endStroke();
    ASSERT_TRUE(painting.waitForMask(10000));
    EXPECT_EQ(painting.getImageName(), "photo.png (painted)");

    const auto state = painting.currentLook();
    const auto stateFile = folder.getChildFile("painted.tss");
    ASSERT_TRUE(stateFile.replaceWithData(state.getData(), state.getSize()));
    // A state that carried the photo's bytes whole could not pass this, so the painted picture has
    // to be stored in a smaller form.
    EXPECT_LT(state.getSize(), photo.getSize());

    const auto input = makeNoise(2, 40000, 0.3f, 21);
    prepare(painting, 48000.0);
    FakePlayHead playHead;
    const auto played = process(painting, input, {512}, &playHead);

    const auto r = run({"render", "--in", writeWav("in.wav", input, 48000.0, 32), "--out", path("cli.wav"),
                        "--state", stateFile.getFullPathName(), "--no-compensate", "--tail", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(readWav(path("cli.wav")).samples == played)
        << "the command line and the plug-in play the painted picture differently";
}
} // namespace
