// The editor drawn by 'tessarine snapshot': sizes, scales, panels in place, meters fed, the picture preview.
#include "CliFixture.h"

namespace
{
struct SnapshotFixture : CliFixture
{
    juce::Image snapshot(juce::StringArray args)
    {
        const auto out = path("editor.png");
        args.insert(0, "snapshot");
        args.addArray({"--out", out});
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return juce::ImageFileFormat::loadFrom(juce::File(out));
    }

    static bool near(juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
};

const juce::Colour panelColour(0xff171c2au);
const juce::Colour backgroundColour(0xff0d111cu);

struct SizeCase
{
    juce::StringArray args;
    int width;
    int height;
};

TEST_F(SnapshotFixture, TheWindowSizeIsWhatTheConstrainerGrants)
{
    const SizeCase cases[] = {
        {{}, 1120, 830},
        {{"--size", "560x415"}, 560, 415},
        {{"--size", "1680x1245"}, 1680, 1245},
        {{"--size", "100x100"}, 560, 415},
        {{"--size", "9000x9000"}, 1680, 1245},
        {{"--scale", "2"}, 2240, 1660},
        {{"--size", "560x415", "--scale", "2"}, 1120, 830},
    };
    for (const auto& c : cases)
    {
        const auto image = snapshot(c.args);
        EXPECT_EQ(image.getWidth(), c.width) << c.args.joinIntoString(" ");
        EXPECT_EQ(image.getHeight(), c.height) << c.args.joinIntoString(" ");
    }
    // Off the ratio: the answer keeps it.
    const auto image = snapshot({"--size", "1400x830"});
    EXPECT_NEAR(static_cast<double>(image.getWidth()) / image.getHeight(), 1120.0 / 830.0, 0.01);
}

TEST_F(SnapshotFixture, PanelsAreDrawnInTheirRectanglesAtEveryScale)
{
    // Just inside the left edge of each panel, halfway down: the panel's own colour, not the window's.
    const juce::Point<int> panelEdges[] = {{18, 51}, {18, 262}, {18, 534}, {18, 729},
                                           {739, 173}, {739, 333}, {739, 493}, {739, 697}};
    for (const auto scale : {1, 2})
    {
        const auto image = snapshot({"--scale", juce::String(scale)});
        for (const auto& p : panelEdges)
        {
            const auto colour = image.getPixelAt(p.x * scale, p.y * scale);
            EXPECT_TRUE(near(colour, panelColour, 24)) << p.toString() << " at scale " << scale << ": "
                                                       << colour.toDisplayString(false);
        }
        // Between panels: the window's gradient, darker than any panel.
        const auto gap = image.getPixelAt(730 * scale, 400 * scale);
        EXPECT_TRUE(near(gap, backgroundColour, 24)) << gap.toDisplayString(false);
        EXPECT_FALSE(near(gap, panelColour, 6));
    }
}

TEST_F(SnapshotFixture, FeedingAudioMovesTheMeters)
{
    // The output meter's upper bar, a little in from its left end (header at 14,14; meter at 757,6).
    const juce::Point<int> meter{14 + 757 + 20, 14 + 6 + 62 / 2 - 5};
    const auto quiet = snapshot({});
    EXPECT_LT(quiet.getPixelAt(meter.x, meter.y).getRed(), 0x40) << "silent: empty bar";
    const auto playing = snapshot({"--feed", "2"});
    const auto lit = playing.getPixelAt(meter.x, meter.y);
    EXPECT_GT(lit.getRed(), 0x80) << lit.toDisplayString(false);
    EXPECT_GT(lit.getRed(), lit.getBlue() + 0x30);
}

TEST_F(SnapshotFixture, BadOptionsAreRefused)
{
    const std::pair<juce::StringArray, int> cases[] = {
        {{"snapshot", "--out", path("e.jpg")}, 2},
        {{"snapshot", "--out", path("e.png"), "--size", "wide"}, 2},
        {{"snapshot", "--out", path("e.png"), "--scale", "0"}, 2},
        {{"snapshot", "--out", path("e.png"), "--image", path("missing.png")}, 1},
        {{"snapshot"}, 2},
    };
    for (const auto& [args, code] : cases)
    {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, code) << args.joinIntoString(" ") << ": " << r.output;
        EXPECT_TRUE(r.output.startsWith("tessarine: ")) << r.output;
    }
    EXPECT_FALSE(folder.getChildFile("e.png").exists());
    EXPECT_EQ(run({"snapshot", "--help"}).exitCode, 0);
}
} // namespace
