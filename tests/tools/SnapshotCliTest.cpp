// The editor drawn by 'tessarine snapshot': sizes, scales, panels in place, meters fed, the picture preview.
#include "CliFixture.h"

namespace
{
struct SnapshotFixture : CliFixture
{
    // Puts the command in front of the caller's options and the output path after them, then loads
    // the written file. Each call in a test writes to the same path, so the returned image, not
    // the file, is what to keep for comparing two snapshots.
    juce::Image snapshot(juce::StringArray args)
    {
        const auto out = path("editor.png");
        args.insert(0, "snapshot");
        args.addArray({"--out", out});
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return juce::ImageFileFormat::loadFrom(juce::File(out));
    }

    // Each channel must be within the tolerance by itself; alpha is ignored.
    static bool near(juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance &&
               std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
};

const juce::Colour panelColour(0xff171c2au);
const juce::Colour backgroundColour(0xff0d111cu);

// The expected size is that of the written image in pixels, after scaling.
struct SizeCase
{
    juce::StringArray args;
    int width;
    int height;
};

TEST_F(SnapshotFixture, TheWindowSizeIsWhatTheConstrainerGrants)
{
    // The limits are half and one and a half times the default 1120 x 830, and requests beyond
    // them are clamped. The scale multiplies the granted size and is not held to the limits: 560 x
    // 415 at scale 2 gives 1120 x 830, and the default gives 2240 x 1660.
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
    // The request has a ratio of about 1.69 against the window's 1.35. The test leaves open which
    // size is granted; the tolerance absorbs rounding to whole pixels. The cast keeps the division
    // from being done in integers.
    EXPECT_NEAR(static_cast<double>(image.getWidth()) / image.getHeight(), 1120.0 / 830.0, 0.01);
}

TEST_F(SnapshotFixture, PanelsAreDrawnInTheirRectanglesAtEveryScale)
{
    // Just inside the left edge of each panel, halfway down: the panel's own colour, not the window's.
    const juce::Point<int> panelEdges[] = {{18, 51},   {18, 262},  {18, 534},  {18, 729},
                                           {739, 173}, {739, 333}, {739, 493}, {739, 697}};
    for (const auto scale : {1, 2})
    {
        const auto image = snapshot({"--scale", juce::String(scale)});
        for (const auto& p : panelEdges)
        {
            // Points are given at design size and multiplied by the scale, so (18, 51) is read at
            // (36, 102) in the doubled image.
            const auto colour = image.getPixelAt(p.x * scale, p.y * scale);
            EXPECT_TRUE(near(colour, panelColour, 24))
                << p.toString() << " at scale " << scale << ": " << colour.toDisplayString(false);
        }
        // Between panels: the window's gradient, darker than any panel.
        const auto gap = image.getPixelAt(730 * scale, 400 * scale);
        EXPECT_TRUE(near(gap, backgroundColour, 24)) << gap.toDisplayString(false);
        // The two colours differ by 10, 11 and 14 in red, green and blue, so a tolerance of 6 can
        // tell them apart.
        EXPECT_FALSE(near(gap, panelColour, 6));
    }
}

TEST_F(SnapshotFixture, FeedingAudioMovesTheMeters)
{
    // The output meter's upper bar, a little in from its left end (header at 14,14; meter at 757,6).
    const juce::Point<int> meter{14 + 757 + 20, 14 + 6 + 62 / 2 - 5};
    // The point works out at (791, 46). The silent snapshot comes first to show that the bar is
    // dark there without audio, so the light seen later comes from the feed.
    const auto quiet = snapshot({});
    EXPECT_LT(quiet.getPixelAt(meter.x, meter.y).getRed(), 0x40) << "silent: empty bar";
    const auto playing = snapshot({"--feed", "2"});
    const auto lit = playing.getPixelAt(meter.x, meter.y);
    EXPECT_GT(lit.getRed(), 0x80) << lit.toDisplayString(false);
    // Red well above blue means a warm bar colour, not just a paler grey.
    EXPECT_GT(lit.getRed(), lit.getBlue() + 0x30);
}

// The picture area of the image panel in the editor at design size.
const juce::Rectangle<float> previewArea{26.0f, 134.0f, 687.0f, 226.0f};

TEST_F(SnapshotFixture, ThePreviewShowsTheGridTheCommandLineWrites)
{
    const auto picture = writePicture("look.png", makePicture(320, 240,
                                                              [](juce::Graphics& g)
                                                              {
                                                                  g.fillAll(juce::Colours::darkblue);
                                                                  g.setColour(juce::Colours::orange);
                                                                  g.fillEllipse(40.0f, 30.0f, 200.0f, 120.0f);
                                                                  g.setColour(juce::Colours::white);
                                                                  g.fillRect(180, 140, 120, 80);
                                                              }));
    // Each look is given to both commands in the same words, so a difference can only come from
    // how grid and editor handle the picture.
    const juce::StringArray looks[] = {{"--set", "treatment=Raw"},
                                       {"--set", "treatment=Poster", "--set", "distortion=Mirror"},
                                       {"--set", "treatment=Dither", "--set", "distortion=Shift"}};
    for (const auto& look : looks)
    {
        auto gridArgs = juce::StringArray{"grid", "--image", picture, "--out", path("grid.png")};
        gridArgs.addArray(look);
        ASSERT_EQ(run(gridArgs).exitCode, 0);
        const auto grid = juce::ImageFileFormat::loadFrom(juce::File(path("grid.png")));
        // The cell sizes below rest on 160 columns in the grid and on a window at design size, for
        // which previewArea is given.
        ASSERT_EQ(grid.getWidth(), 160);

        auto args = juce::StringArray{"--image", picture};
        args.addArray(look);
        const auto editor = snapshot(args);
        ASSERT_EQ(editor.getWidth(), 1120);

        // One grid pixel becomes a cell of about 4.29 x 1.88 editor pixels, so cell edges mostly
        // fall between pixels.
        const auto cellW = previewArea.getWidth() / 160.0f;
        const auto cellH = previewArea.getHeight() / 120.0f;
        int compared = 0;
        int differing = 0;
        // The outermost rows and columns are left out, where the preview's border could mix in.
        for (int row = 1; row < 119; ++row)
            for (int column = 1; column < 159; ++column)
            {
                // The left edge decides whether a column is used: those starting before x = 74 are
                // skipped, so column 12, at about 77.5, is the first compared.
                const auto left = previewArea.getX() + static_cast<float>(column) * cellW;
                const auto top = previewArea.getY() + static_cast<float>(row) * cellH;
                // Away from the scan line (at the left edge, nothing has played) and the captions.
                if (left < previewArea.getX() + 48.0f)
                    continue;
                // Only pixels that lie wholly inside their cell.
                const auto px = static_cast<int>(std::ceil(left));
                // Rounding up gives the first pixel that starts inside the cell, which must also
                // end inside it. Row 1 starts at 135.88 and ends at 137.77, so pixel 136 fits. Row
                // 8 runs from 149.07 to 150.95, so pixel 150 would stick out and the row is
                // skipped.
                const auto py = static_cast<int>(std::ceil(top));
                if (static_cast<float>(px + 1) > left + cellW || static_cast<float>(py + 1) > top + cellH)
                    continue;
                ++compared;
                const auto shown = editor.getPixelAt(px, py);
                const auto expected = grid.getPixelAt(column, row);
                // A difference of one step per channel is allowed for rounding in drawing.
                if (!near(shown, expected, 1))
                    ++differing;
            }
        // Without a minimum, a mistake in the geometry that skipped nearly every cell would pass
        // with no differences.
        EXPECT_GT(compared, 5000) << look.joinIntoString(" ");
        EXPECT_EQ(differing, 0) << look.joinIntoString(" ");
    }
}

TEST_F(SnapshotFixture, WithoutAPictureThePreviewShowsThePlaceholder)
{
    const auto editor = snapshot({});
    // The picture well is the window's deepest colour; the dashed outline and the hint are lighter.
    const auto well = editor.getPixelAt(200, 300);
    EXPECT_TRUE(near(well, backgroundColour, 6)) << well.toDisplayString(false);
    // The well's brightness is about 0.11, so 0.35 counts only pixels that are clearly lighter.
    // The strip searched is 250 x 16 pixels, and the hint needs to light just over 50 of them.
    int lighter = 0;
    for (int x = 250; x < 500; ++x)
        for (int y = 240; y < 256; ++y)
            if (editor.getPixelAt(x, y).getBrightness() > 0.35f)
                ++lighter;
    EXPECT_GT(lighter, 50) << "the hint text in the middle of the well";
}

TEST_F(SnapshotFixture, TheEqCurveRisesWhereABellBoosts)
{
    // The EQ display's plot in the editor: panel at 735,578; display at 10,36, 351 x 101; plot inset 2.
    const juce::Rectangle<int> plot{747, 616, 347, 83};
    // Scans a column from the top and returns the first pixel in the curve's orange range, or -1
    // when there is none. The upper bounds on green and blue keep white and pale grey pixels from
    // being taken for the curve.
    const auto topOfCurve = [&](const juce::Image& image, int x)
    {
        for (int y = plot.getY(); y < plot.getBottom(); ++y)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 190 && c.getBlue() < 150)
                return y;
        }
        return -1;
    };
    // 2 kHz: away from the handles of the default nodes (100 Hz, 1 kHz, 8 kHz).
    const auto x =
        plot.getX() + static_cast<int>(std::log(2000.0 / 20.0) / std::log(1000.0) * plot.getWidth());
    // The frequency axis is logarithmic, from 20 Hz over a factor of 1000. 2 kHz is 100 times 20
    // Hz, so it lies two thirds along: 747 + 231 = 978. The middle of the plot is 616 + 41 = 657.
    const auto zeroDb = plot.getY() + plot.getHeight() / 2;
    const auto flat = snapshot({});
    EXPECT_NEAR(topOfCurve(flat, x), zeroDb, 2) << "all bells at 0 dB";
    const auto boosted = snapshot({"--set", "fx_eq2_gain=12", "--set", "fx_eq2_q=0.3"});
    const auto y = topOfCurve(boosted, x);
    // A missing curve gives -1, which would pass the next comparison as a very high curve, so it
    // has to be ruled out first.
    ASSERT_GE(y, 0);
    EXPECT_LT(y, zeroDb - 10) << "a wide +12 dB bell at 1 kHz lifts the curve at 2 kHz";
}

TEST_F(SnapshotFixture, BadOptionsAreRefused)
{
    // Bad or missing options give 2, while a well-formed command whose picture can't be opened
    // gives 1.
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
    // Three of the refused commands name e.png as their output, and none of them may have written
    // it.
    EXPECT_FALSE(folder.getChildFile("e.png").exists());
    // Help succeeds without an output path, though the bare command above is refused.
    EXPECT_EQ(run({"snapshot", "--help"}).exitCode, 0);
}
} // namespace
