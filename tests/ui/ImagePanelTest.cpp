/*
 * Drives the image panel with a real processor: loading by file, drop and look, the drawn preview,
 * mouse and drag handling, parameter controls, repaint counts and layout. Handlers are called
 * directly and there is no running timer to rely on: a test changes something, waits for the
 * processor's mask where a rebuild is due, runs timerCallback() by hand and then looks. settle()
 * does the wait and the tick together, and snapshot() paints the panel as that tick left it. Tests
 * that count repaints call the two steps separately, since a tick may use up the very repaint
 * being counted.
 */
#include "PanelTestSupport.h"

#include "core/TessarineProcessor.h"
#include "ui/DarkLookAndFeel.h"
#include "core/LookLibrary.h"
#include "ui/ImagePanel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace PanelTestSupport;

namespace
{
// Compared with the panel's whole error text, so the wording here and in the program must change
// together.
const juce::String unsupportedMessage = "Unsupported image. Use PNG, JPEG or GIF.";

// Colour blocks and gradients, so neighbouring cells differ.
juce::MemoryBlock colourfulPicture(bool jpeg = false)
{
    return TestSupport::makePicture(
        160, 120,
        [](juce::Graphics& g)
        {
            // The gradient ends at the picture's bottom right corner but only the upper 60 rows
            // are filled, so the last pixel of that half is about 0.82 of the way from red to
            // blue.
            g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue,
                                                   160.0f, 120.0f, false));
            g.fillRect(0, 0, 160, 60);
            g.setGradientFill(juce::ColourGradient(juce::Colours::yellow, 0.0f, 60.0f, juce::Colours::teal,
                                                   0.0f, 120.0f, false));
            g.fillRect(0, 60, 160, 60);
            // Sixteen blocks of 10 by 10 step across the full width, each 7 rows below the last:
            // the final one starts at column 150, row 105. Hues go in sixteenths and stop short of
            // 1.0, which would be the first red again.
            for (int i = 0; i < 16; ++i)
            {
                g.setColour(juce::Colour::fromHSV(static_cast<float>(i) / 16.0f, 0.8f, 0.9f, 1.0f));
                g.fillRect(i * 10, (i * 7) % 110, 10, 10);
            }
        },
        jpeg);
}

// Owns a processor, a look and feel and the panel under test. The panel refers to the other two,
// so it is declared after them and goes first in TearDown.
class ImagePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<ImagePanel>(processor);
        panel->setLookAndFeel(&lookAndFeel);
        // The layout takes 24 from the width and 102 from the height, which leaves a picture area
        // of 640 by 480 at (12, 36). Each of the 160 by 120 cells is then exactly 4 by 4 pixels.
        panel->setBounds(0, 0, 664, 582);
        // Counting the calls takes the place of opening a file chooser.
        panel->onBrowse = [this] { ++browseCalls; };
        // Start from a settled state: the constructor's first rebuild is published.
        ASSERT_TRUE(processor.waitForMask(5000));
    }

    void TearDown() override
    {
        // The panel lets go of the look and feel and is destroyed while that object and the
        // processor still exist.
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    // Brings the panel up to date: the wait must come first, because the tick can only pick up a
    // mask that is already published. A failed assertion here returns from this helper only; the
    // calling test is marked as failed but runs on.
    void settle()
    {
        ASSERT_TRUE(processor.waitForMask(5000));
        panel->timerCallback();
    }

    // Paints the whole panel afresh at a scale of 1, so image pixels are panel coordinates. It
    // does not tick, so a scan position set since the last timerCallback() is not in it yet.
    juce::Image snapshot() { return panel->createComponentSnapshot(panel->getLocalBounds()); }

    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    std::unique_ptr<ImagePanel> panel;
    TempFolder files;
    // Only ever counts up by itself; a test with several cases has to set it back to 0 before
    // each.
    int browseCalls = 0;
};

// The pixel at each cell's centre shows exactly the published cell, away from the scan line, the captions and
// the rounded corners. Where cells are not whole pixels, only centre pixels lying wholly inside their cell
// are compared, so the renderer's choice of sampling point inside a pixel does not matter.
void expectPreviewMatchesGrid(const juce::Image& image, juce::Rectangle<int> area,
                              const ImageEngine::Grid& grid, float scanPos)
{
    const auto px = static_cast<double>(area.getX());
    const auto py = static_cast<double>(area.getY());
    const auto sx = px + area.getWidth() * static_cast<double>(scanPos);
    // Cell sizes may be fractional: an area of 687 by 226 gives cells of about 4.29 by 1.88
    // pixels.
    const auto cellW = area.getWidth() / static_cast<double>(grid.width);
    const auto cellH = area.getHeight() / static_cast<double>(grid.height);
    // At 226 pixels high from y = 36, row 4 spans 43.53 to 45.42 and its centre pixel 44 fits, so
    // it is compared. Row 8 spans 51.07 to 52.95, its centre pixel 52 ends at 53, and it is
    // skipped.
    const auto wholeInside = [](double start, double size, int pixel)
    { return pixel >= start && pixel + 1 <= start + size; };
    int compared = 0;
    int mismatches = 0;
    for (int j = 0; j < grid.height; ++j)
        for (int i = 0; i < grid.width; ++i)
        {
            const auto cx = px + (i + 0.5) * cellW;
            const auto cy = py + (j + 0.5) * cellH;
            const auto x = static_cast<int>(std::floor(cx));
            const auto y = static_cast<int>(std::floor(cy));
            const auto nearEdge = i < 2 || j < 4 || i >= grid.width - 2 || j >= grid.height - 4;
            // Both captions stand at the left, HIGH at the top and LOW at the bottom, so a box 50
            // pixels wide and 26 high is left out in each of those two corners.
            const auto nearCaption = cx < px + 50.0 && (cy < py + 26.0 || cy > area.getBottom() - 26.0);
            // Eight pixels to each side of the line cover its glow as well as the line itself.
            if (nearEdge || nearCaption || std::abs(cx - sx) < 8.0 ||
                !wholeInside(px + i * cellW, cellW, x) || !wholeInside(py + j * cellH, cellH, y))
                continue;
            const auto k = grid.index(i, j);
            // The grid may hold values outside 0 to 1, and the preview is expected to limit them,
            // so the expected colour is limited in the same way.
            const auto expected = juce::Colour::fromFloatRGBA(juce::jlimit(0.0f, 1.0f, grid.red[k]),
                                                              juce::jlimit(0.0f, 1.0f, grid.green[k]),
                                                              juce::jlimit(0.0f, 1.0f, grid.blue[k]), 1.0f);
            const auto actual = image.getPixelAt(x, y);
            ++compared;
            if (channelDistance(actual, expected) > 0 && ++mismatches <= 5)
                ADD_FAILURE() << "cell " << i << "," << j << " shows " << actual.toDisplayString(true)
                              << " instead of " << expected.toDisplayString(true);
        }
    // Guards against a comparison that skips nearly everything and passes: more than a quarter of
    // the cells, 4800 of 19200, must have been looked at.
    EXPECT_GT(compared, grid.width * grid.height / 4);
    EXPECT_EQ(mismatches, 0);
}
} // namespace

TEST_F(ImagePanelTest, PreviewShowsThePublishedGridCellByCell)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    // Loading reports its error at once, before any rebuild, so a bad file stops the test here and
    // not in the pixel comparison.
    ASSERT_TRUE(panel->getErrorText().isEmpty());

    struct Case
    {
        int width;
        int height;
        float scanPos;
    };
    // Whole-pixel cells, the editor's own size with fractional ones, and a wide panel.
    for (const auto& c : {Case{664, 582, 0.5f}, Case{711, 328, 0.25f}, Case{1000, 400, 0.8f}})
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        // The new size and position go in before settle(), whose tick hands the position to the
        // panel for the snapshot.
        panel->setBounds(0, 0, c.width, c.height);
        processor.editorFeed().scanPosition = c.scanPos;
        settle();
        const auto published = processor.maskSnapshot();
        // Asserted, since the grid is dereferenced on the next line.
        ASSERT_NE(published.grid, nullptr);
        expectPreviewMatchesGrid(snapshot(), panel->getPreviewArea(), *published.grid, c.scanPos);
    }
}

TEST_F(ImagePanelTest, ScanLineAndCaptionsAreDrawnOverThePicture)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    processor.editorFeed().scanPosition = 0.5f;
    settle();
    const auto image = snapshot();
    const auto area = panel->getPreviewArea();
    // The line is at 12 + 320 = 332 in the fixture's panel, and lowY below is 36 + 360 = 396,
    // halfway down the black half.
    const auto sx = area.getX() + area.getWidth() / 2;
    // The lower half is black: the line is white there, the glow a faint grey beside it.
    const auto lowY = area.getY() + area.getHeight() * 3 / 4;
    EXPECT_GT(image.getPixelAt(sx, lowY).getBrightness(), 0.9f);
    // The upper limit matters as much as the lower: a glow of 80 or more three pixels out would
    // hide the picture beside the line.
    const auto glow = image.getPixelAt(sx + 3, lowY);
    EXPECT_GT(glow.getRed(), 20);
    EXPECT_LT(glow.getRed(), 80);
    EXPECT_EQ(image.getPixelAt(sx + 40, lowY), juce::Colours::black);
    // "LOW" at the bottom left lights some of the black cells.
    const auto lowCaption = juce::Rectangle<int>(area.getX() + 6, area.getBottom() - 20, 30, 14);
    EXPECT_GT(countPixels(image, lowCaption, [](juce::Colour c) { return c.getBrightness() > 0.3f; }), 5);
}

TEST_F(ImagePanelTest, TheScanLineKeepsToThePicturesRoundedCorners)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    processor.editorFeed().scanPosition = 0.5f;
    settle();
    // Taken with the line at the centre, so its corner pixels show the panel without any light
    // from the line.
    const auto away = snapshot();
    const auto area = panel->getPreviewArea();
    // The outermost pixel of each corner lies outside the rounded outline; the line at that edge must not
    // light it.
    for (const auto& [position, corner] :
         {std::pair{0.0f, area.getTopLeft()}, std::pair{1.0f, area.getTopRight() - juce::Point<int>(1, 0)},
          std::pair{0.0f, area.getBottomLeft() - juce::Point<int>(0, 1)},
          std::pair{1.0f, area.getBottomRight() - juce::Point<int>(1, 1)}})
    {
        SCOPED_TRACE(corner.toString());
        processor.editorFeed().scanPosition = position;
        // Positions alternate between 0 and 1, and each tick moves the line to the edge whose
        // corner is checked. Right and bottom edges are exclusive, hence the pixel taken off: the
        // last corner is (651, 515), not (652, 516).
        panel->timerCallback();
        EXPECT_EQ(snapshot().getPixelAt(corner.x, corner.y), away.getPixelAt(corner.x, corner.y));
    }
}

TEST_F(ImagePanelTest, PlaceholderWithoutPicture)
{
    // One tick with nothing loaded must leave the preview image null, which is what makes the
    // panel draw its placeholder.
    panel->timerCallback();
    ASSERT_TRUE(panel->getPreviewImage().isNull());
    const auto image = snapshot();
    const auto area = panel->getPreviewArea();

    // Two lines of dim text around the centre, nothing brighter than the dim text colour.
    const auto textBand = area.withSizeKeepingCentre(area.getWidth() - 40, 60).translated(0, 10);
    // A limit of 40 counts text but not the outline, which is faint enough to need a limit of 3
    // below.
    const auto isText = [](juce::Colour c) { return channelDistance(c, Palette::background) > 40; };
    EXPECT_GT(countPixels(image, textBand, isText), 100);
    EXPECT_EQ(countPixels(image, textBand,
                          [](juce::Colour c)
                          { return c.getBrightness() > Palette::textDim.getBrightness() + 0.05f; }),
              0);
    // Finds the brightest pixel in the band. Together with the cap above this pins the text colour
    // from both sides: never brighter than the dim colour, yet coming within 24 of it.
    const auto brightest = [&]
    {
        juce::Colour best = Palette::background;
        for (int y = textBand.getY(); y < textBand.getBottom(); ++y)
            for (int x = textBand.getX(); x < textBand.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt(x, y);
        return best;
    }();
    EXPECT_LE(channelDistance(brightest, Palette::textDim), 24);

    // The dashed outline 10 units in: along its left side some pixels are lit and some are gaps.
    int lit = 0;
    int gaps = 0;
    for (int y = area.getY() + 30; y < area.getBottom() - 30; ++y)
    {
        // Either of two neighbouring columns may hold the stroke, depending on how it lands on the
        // pixels. In an area 480 high the loop looks at 420 rows, and wanting more than 20 of each
        // kind rules out both a solid line and a missing one.
        const auto onOutline =
            channelDistance(image.getPixelAt(area.getX() + 9, y), Palette::background) > 3 ||
            channelDistance(image.getPixelAt(area.getX() + 10, y), Palette::background) > 3;
        (onOutline ? lit : gaps) += 1;
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(gaps, 20);

    // No captions and no scan line without a picture.
    const auto highCaption = juce::Rectangle<int>(area.getX() + 6, area.getY() + 6, 30, 14);
    // The box starts 6 pixels in and the outline lies 10 in, so a dash may cross it; dashes stay
    // below the limit in isText, and caption letters would not.
    EXPECT_EQ(countPixels(image, highCaption, isText), 0);
}

TEST_F(ImagePanelTest, FailedLoadShowsRedTextAndKeepsThePicture)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    settle();
    // Kept for comparison after each failed load: version and grid must be the same ones, not
    // merely equal pictures.
    const auto before = processor.maskSnapshot();
    ASSERT_NE(before.grid, nullptr);
    const auto area = panel->getPreviewArea();
    const auto errorStrip = juce::Rectangle<int>(area.getX(), area.getBottom() - 30, area.getWidth(), 24);
    const auto isRed = [](juce::Colour c) { return c.getRed() > 90 && c.getRed() > 2 * c.getGreen(); };
    // The strip must have no red before the failures, or the counts below would prove nothing.
    ASSERT_EQ(countPixels(snapshot(), errorStrip, isRed), 0);

    struct Case
    {
        const char* what;
        // A function, so a file is made only when its case runs; for the missing file it just
        // names a path.
        std::function<juce::File()> file;
        juce::String message;
    };
    const Case cases[]{
        {"text named png", [this] { return files.writeText("notes.png", "not a picture at all"); },
         unsupportedMessage},
        {"missing file", [this] { return files.folder.getChildFile("gone.png"); }, "Couldn't read gone.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = c.file();
        // Both bad files are still welcome as a drag, because only the name is judged then. The
        // content is found wrong when the file is dropped.
        EXPECT_TRUE(panel->isInterestedInFileDrag({file.getFullPathName()}));
        panel->filesDropped({file.getFullPathName()}, 100, 100);
        EXPECT_EQ(panel->getErrorText(), c.message);
        settle();

        const auto after = processor.maskSnapshot();
        EXPECT_EQ(after.version, before.version);
        // Compares the pointers, so even a rebuild that gave the same cells would fail here.
        EXPECT_EQ(after.grid, before.grid);
        EXPECT_EQ(processor.getImageName(), "half.png");
        ASSERT_TRUE(panel->getPreviewImage().isValid());

        const auto image = snapshot();
        EXPECT_GT(countPixels(image, errorStrip, isRed), 30);
        // The exact red shows where the glyphs cover whole pixels; at three times the size every text
        // renderer has such pixels (at 1x JUCE 8's glyphs may cover none fully).
        const auto large = panel->createComponentSnapshot(panel->getLocalBounds(), true, 3.0f);
        // The strip is scaled with the snapshot: multiplying by 3 moves its corner as well as its
        // size, so it covers the same text in the larger image.
        EXPECT_GT(countPixels(large, errorStrip * 3,
                              [](juce::Colour p)
                              { return channelDistance(p, juce::Colour(0xffff6b6bu)) <= 8; }),
                  3);
        // The picture is still there: white upper half.
        EXPECT_EQ(image.getPixelAt(area.getCentreX() + 60, area.getY() + area.getHeight() / 4),
                  juce::Colours::white);
    }

    // The next good load clears the message.
    panel->loadFile(files.write("again.png", TestSupport::upperHalfWhitePng(32, 24)));
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    settle();
    EXPECT_EQ(processor.getImageName(), "again.png");
    EXPECT_EQ(countPixels(snapshot(), errorStrip, isRed), 0);
}

TEST_F(ImagePanelTest, DragAcceptsExactlyOneFileWithAPictureExtension)
{
    struct Case
    {
        juce::StringArray paths;
        bool accepted;
    };
    // Only builds a path; none of these files is created, so the answers depend on the names
    // alone.
    const auto at = [this](const char* name) { return files.folder.getChildFile(name).getFullPathName(); };
    // Case does not matter and the last extension decides, so "a.png.txt" is refused, as is "png",
    // which has no extension. Two files are refused even when both are pictures, because the panel
    // holds one at a time.
    const Case cases[]{
        {{at("a.png")}, true},
        {{at("A.JPG")}, true},
        {{at("photo.jpeg")}, true},
        {{at("anim.GIF")}, true},
        {{at("Mixed.JpEg")}, true},
        {{at("a.bmp")}, false},
        {{at("a.png.txt")}, false},
        {{at("png")}, false},
        {{}, false},
        {{at("a.png"), at("b.png")}, false},
        {{at("a.jpg"), at("b.txt")}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.paths.joinIntoString(" | "));
        EXPECT_EQ(panel->isInterestedInFileDrag(c.paths), c.accepted);
    }
}

TEST_F(ImagePanelTest, DroppingACapitalJpgLoadsIt)
{
    // The flag makes real JPEG data, so that content and name agree and only the capital letters
    // are on trial.
    const auto file = files.write("PHOTO.JPG", colourfulPicture(true));
    const juce::StringArray paths{file.getFullPathName()};
    ASSERT_TRUE(panel->isInterestedInFileDrag(paths));

    panel->fileDragEnter(paths, 50, 100);
    EXPECT_TRUE(panel->isDragOver());
    // The blue highlight runs round the picture area.
    const auto area = panel->getPreviewArea();
    // The pixel one in from the left edge at mid height lies on the highlight. The margin of 40
    // allows for blending at the border.
    EXPECT_LE(
        channelDistance(snapshot().getPixelAt(area.getX() + 1, area.getCentreY()), juce::Colour(0xff1e88e5u)),
        40);

    panel->filesDropped(paths, 50, 100);
    EXPECT_FALSE(panel->isDragOver());
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    // The name changes as soon as the file is dropped; the preview image has to wait for settle().
    EXPECT_EQ(processor.getImageName(), "PHOTO.JPG");
    settle();
    EXPECT_TRUE(panel->getPreviewImage().isValid());
    // The same pixel and the same limit as before the drop, now the other way round, show that the
    // highlight is gone.
    EXPECT_GT(
        channelDistance(snapshot().getPixelAt(area.getX() + 1, area.getCentreY()), juce::Colour(0xff1e88e5u)),
        40);
}

TEST_F(ImagePanelTest, DragExitDropsTheHighlight)
{
    // The file need not exist, since entering and leaving never reads it.
    const juce::StringArray paths{files.folder.getChildFile("x.png").getFullPathName()};
    panel->fileDragEnter(paths, 10, 10);
    ASSERT_TRUE(panel->isDragOver());
    panel->fileDragExit(paths);
    EXPECT_FALSE(panel->isDragOver());
}

TEST_F(ImagePanelTest, OnlyAPlainClickOnThePictureAreaBrowses)
{
    const auto area = panel->getPreviewArea().toFloat();
    struct Case
    {
        const char* what;
        juce::Point<float> position;
        bool dragged;
        int expectedCalls;
    };
    // The picture area includes its left and top edges but not its right one. Labels let clicks
    // through to the panel, so a click on one does arrive here and has to be refused by its
    // position. The rows begin 8 below the picture, which puts the offsets 12 and 26 on the labels
    // and the controls.
    const Case cases[]{
        {"picture centre", area.getCentre(), false, 1},
        {"picture top-left corner", area.getTopLeft(), false, 1},
        {"just past the right edge", {area.getRight(), area.getCentreY()}, false, 0},
        {"control row label", {40.0f, area.getBottom() + 12.0f}, false, 0},
        {"control row slider",
         {static_cast<float>(panel->getWidth()) - 60.0f, area.getBottom() + 26.0f},
         false,
         0},
        {"title strip", {30.0f, 20.0f}, false, 0},
        {"drag over the picture", area.getCentre(), true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set back so that each case counts its own calls, which also lets a case expect 0 after
        // one that browsed.
        browseCalls = 0;
        panel->mouseUp(mouseUpAt(*panel, c.position, c.dragged));
        EXPECT_EQ(browseCalls, c.expectedCalls);
    }
}

TEST_F(ImagePanelTest, ControlsFollowTheHostAndSetTheParameters)
{
    struct ComboCase
    {
        juce::ComboBox& box;
        const char* id;
        int choices;
    };
    const ComboCase combos[]{{panel->maskModeBox, "mask_mode", 2},
                             {panel->scanSyncBox, "scan_sync", 2},
                             {panel->scanLengthBox, "scan_length", 5},
                             {panel->scanDirBox, "scan_dir", 3}};
    for (const auto& c : combos)
    {
        SCOPED_TRACE(c.id);
        // Asserted before the loops, which would otherwise select entries that do not exist.
        ASSERT_EQ(c.box.getNumItems(), c.choices);
        for (int i = 0; i < c.choices; ++i)
        {
            // First direction: the parameter changes as if the host moved it, and the box must
            // follow without a timer tick.
            TestSupport::setParameter(processor, c.id, static_cast<float>(i));
            EXPECT_EQ(c.box.getSelectedItemIndex(), i);
        }
        // Second direction. The box already stands at the last entry, so the first step changes
        // nothing and each later one is a real change.
        for (int i = c.choices - 1; i >= 0; --i)
        {
            // The synchronous notification runs the listeners before returning, so the parameter
            // can be read on the next line.
            c.box.setSelectedItemIndex(i, juce::sendNotificationSync);
            EXPECT_EQ(TestSupport::getParameter(processor, c.id), static_cast<float>(i));
        }
    }

    struct SliderCase
    {
        juce::Slider& slider;
        const char* id;
        float hostValue;
        float userValue;
    };
    // Host and user values differ in every row, so the second check cannot pass on what the first
    // one left behind. The tolerance of 1e-4 allows for conversion between the slider's double and
    // the parameter's float.
    const SliderCase sliders[]{{panel->strengthSlider, "depth", 0.25f, 0.8f},
                               {panel->mixSlider, "mix", 0.4f, 0.1f},
                               {panel->freeRateSlider, "scan_rate", 1.5f, 0.05f}};
    for (const auto& c : sliders)
    {
        SCOPED_TRACE(c.id);
        TestSupport::setParameter(processor, c.id, c.hostValue);
        EXPECT_NEAR(c.slider.getValue(), c.hostValue, 1e-4);
        c.slider.setValue(c.userValue, juce::sendNotificationSync);
        EXPECT_NEAR(TestSupport::getParameter(processor, c.id), c.userValue, 1e-4);
    }
}

TEST_F(ImagePanelTest, FreeRateIsEnabledOnlyInFreeMode)
{
    // Goes on, off and on again, so both changes of state are seen and not just the initial one.
    // The tick is what passes the mode on to the slider.
    for (const auto& [sync, enabled] : {std::pair{1.0f, true}, std::pair{0.0f, false}, std::pair{1.0f, true}})
    {
        TestSupport::setParameter(processor, "scan_sync", sync);
        panel->timerCallback();
        EXPECT_EQ(panel->freeRateSlider.isEnabled(), enabled) << "scan_sync " << sync;
    }
}

TEST_F(ImagePanelTest, StoppedTransportCostsNoRepaintsAfterTheFirstTick)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    // Waits without settle(), whose tick would already take the single repaint that the new
    // picture is due.
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto start = panel->getRepaintRequests();
    panel->timerCallback();
    EXPECT_EQ(panel->getRepaintRequests(), start + 1);
    // Thirty further ticks with the same picture and position must not ask for any repaint.
    for (int i = 0; i < 30; ++i)
        panel->timerCallback();
    EXPECT_EQ(panel->getRepaintRequests(), start + 1);
}

TEST_F(ImagePanelTest, ScanMovesRepaintOnlyAboveTheThreshold)
{
    // Uses up whatever the first tick repaints, and leaves the last position at the feed's
    // starting value for the first case.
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
        // The last position moves on even when nothing is repainted, which is why each step counts
        // from the tick before and not from the last repaint.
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
        // Holds the panel with the line at its old place; the clipped painting below is laid over
        // this image.
        auto partly = snapshot();
        processor.editorFeed().scanPosition = c.to;
        const auto before = panel->getRepaintRequests();
        panel->timerCallback();
        // Both strips together count as one request.
        EXPECT_EQ(panel->getRepaintRequests(), before + 1);

        // A step from 0.30 to 0.31 is 6.4 pixels in an area 640 wide, so the two strips overlap.
        // The list clips what is added, and so no pixel is painted twice.
        juce::RectangleList<int> repainted(panel->scanLineArea(c.from));
        repainted.add(panel->scanLineArea(c.to));
        for (const auto& strip : repainted)
            EXPECT_LE(strip.getWidth(), 13);
        {
            // The inner block ends the life of this Graphics before the image is compared, so all
            // drawing into it is finished.
            juce::Graphics g(partly);
            g.reduceClipRegion(repainted);
            // Paints children as well as the panel, as a real repaint does, but the clip leaves
            // all pixels outside the strips as they were.
            panel->paintEntireComponent(g, false);
        }
        EXPECT_EQ(countDifferingPixels(partly, snapshot()), 0);
    }
}

TEST_F(ImagePanelTest, ImageParameterChangesReachThePreviewAfterTheRebuild)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    settle();
    const auto rawVersion = processor.maskSnapshot().version;
    // Cell (5, 5) lies in the first hue block, a red of about 230, 46, 46, so turning it gray has
    // to change it.
    const auto rawPixel = panel->getPreviewImage().getPixelAt(5, 5);

    TestSupport::setParameter(processor, "treatment", 1.0f); // Gray
    settle();
    const auto gray = processor.maskSnapshot();
    // A new version number shows that the parameter caused a rebuild, before any pixel is looked
    // at.
    EXPECT_NE(gray.version, rawVersion);
    const auto& preview = panel->getPreviewImage();
    ASSERT_EQ(preview.getWidth(), ImageEngine::gridWidth);
    ASSERT_EQ(preview.getHeight(), ImageEngine::gridHeight);
    EXPECT_NE(preview.getPixelAt(5, 5), rawPixel);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{80, 30}, std::pair{150, 100}})
    {
        const auto c = preview.getPixelAt(x, y);
        EXPECT_EQ(c.getRed(), c.getGreen());
        EXPECT_EQ(c.getGreen(), c.getBlue());
    }
    // Nothing in this test moves the scan position, so the line is taken to be at 0, the left
    // edge.
    expectPreviewMatchesGrid(snapshot(), panel->getPreviewArea(), *gray.grid, 0.0f);
}

TEST(ImagePanelPreview, MakePreviewImageClampsEveryCell)
{
    // Only four cells are written, and only those four are checked; the rest keep what blank()
    // gave them.
    auto grid = ImageEngine::Grid::blank(ImageEngine::gridWidth, ImageEngine::gridHeight);
    struct Case
    {
        int x;
        int y;
        float r, g, b;
        juce::uint8 er, eg, eb;
    };
    // The four corners catch swapped or flipped axes. -0.5 must become 0 and 2.0 must become 255,
    // and the others round to the nearest level: 0.5 is 127.5 and becomes 128, 0.75 is 191.25 and
    // becomes 191.
    const Case cases[]{{0, 0, 1.0f, 0.0f, 0.0f, 255, 0, 0},
                       {159, 0, -0.5f, 2.0f, 0.5f, 0, 255, 128},
                       {0, 119, 0.25f, 0.75f, 1.0f, 64, 191, 255},
                       {159, 119, 0.0f, 0.0f, 0.0f, 0, 0, 0}};
    for (const auto& c : cases)
    {
        const auto k = grid.index(c.x, c.y);
        grid.red[k] = c.r;
        grid.green[k] = c.g;
        grid.blue[k] = c.b;
    }
    const auto image = ImagePanel::makePreviewImage(grid);
    EXPECT_EQ(image.getFormat(), juce::Image::RGB);
    EXPECT_EQ(image.getWidth(), 160);
    EXPECT_EQ(image.getHeight(), 120);
    for (const auto& c : cases)
        EXPECT_EQ(image.getPixelAt(c.x, c.y), juce::Colour(c.er, c.eg, c.eb)) << c.x << "," << c.y;
}

TEST_F(ImagePanelTest, LayoutRectangles)
{
    struct Column
    {
        int x;
        int w;
    };
    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> preview;
        int rowY;
        int labelH;
        int controlY;
        std::array<Column, 7> columns; // MASK, SCAN SYNC, LENGTH, DIRECTION, STRENGTH, MIX, FREE RATE
    };
    // At 711 wide, 687 remain inside the margins and 639 after six gaps of 8: four boxes of 96 and
    // three sliders of 85. At 1000 the boxes stop at 110 and the sliders share 488, the last
    // taking the odd pixels. At 300 the boxes keep 70, so DIRECTION gets the 42 that are left and
    // the sliders none. At 20 by 20 the sizes fall to 0 and never go negative.
    const Case cases[]{
        {711,
         328,
         {12, 36, 687, 226},
         270,
         14,
         288,
         {{{12, 96}, {116, 96}, {220, 96}, {324, 96}, {428, 85}, {521, 85}, {614, 85}}}},
        {1000,
         400,
         {12, 36, 976, 298},
         342,
         14,
         360,
         {{{12, 110}, {130, 110}, {248, 110}, {366, 110}, {484, 162}, {654, 162}, {824, 164}}}},
        {300,
         150,
         {12, 36, 276, 48},
         92,
         14,
         110,
         {{{12, 70}, {90, 70}, {168, 70}, {246, 42}, {288, 0}, {288, 0}, {288, 0}}}},
        {20, 20, {12, 12, 0, 0}, 12, 0, 0, {{{12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        panel->setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(panel->getPreviewArea(), c.preview);

        // In the order of the columns above, since both are read with the same index.
        const std::array<std::pair<juce::Label*, juce::Component*>, 7> controls{{
            {&panel->maskModeLabel, &panel->maskModeBox},
            {&panel->scanSyncLabel, &panel->scanSyncBox},
            {&panel->scanLengthLabel, &panel->scanLengthBox},
            {&panel->scanDirLabel, &panel->scanDirBox},
            {&panel->strengthLabel, &panel->strengthSlider},
            {&panel->mixLabel, &panel->mixSlider},
            {&panel->freeRateLabel, &panel->freeRateSlider},
        }};
        for (size_t k = 0; k < controls.size(); ++k)
        {
            SCOPED_TRACE(controls[k].first->getText());
            const auto [x, w] = c.columns[k];
            const auto isSlider = k >= 4;
            // A slider's caption starts 7 pixels further in than the slider. STRENGTH at 711 wide
            // has its slider at 428, 85 wide, and its label at 435, 78 wide; the max keeps a
            // column of width 0 from giving a negative label.
            const auto labelBounds = isSlider
                                         ? juce::Rectangle<int>(x + 7, c.rowY, std::max(w - 7, 0), c.labelH)
                                         : juce::Rectangle<int>(x, c.rowY, w, c.labelH);
            EXPECT_EQ(controls[k].first->getBounds(), labelBounds);
            EXPECT_EQ(controls[k].second->getBounds(), juce::Rectangle<int>(x, c.controlY, w, 24));
        }
    }
}

TEST_F(ImagePanelTest, CaptionsNameEachControlInCapitals)
{
    const std::array<std::pair<juce::Label*, const char*>, 7> labels{{{&panel->maskModeLabel, "MASK"},
                                                                      {&panel->scanSyncLabel, "SCAN SYNC"},
                                                                      {&panel->scanLengthLabel, "LENGTH"},
                                                                      {&panel->scanDirLabel, "DIRECTION"},
                                                                      {&panel->strengthLabel, "STRENGTH"},
                                                                      {&panel->mixLabel, "MIX"},
                                                                      {&panel->freeRateLabel, "FREE RATE"}}};
    for (const auto& [label, text] : labels)
    {
        EXPECT_EQ(label->getText(), text);
        // Both start as true so that the checks fail unless the label itself reports false.
        bool self = true;
        bool children = true;
        label->getInterceptsMouseClicks(self, children);
        // With clicks passing through, a press on a caption reaches the panel, which decides by
        // position what to do with it.
        EXPECT_FALSE(self);
        EXPECT_FALSE(children);
        EXPECT_EQ(label->getParentComponent(), panel.get());
    }
    // Checks the last entry of each list by index, since the index is what the parameter stores.
    EXPECT_EQ(panel->scanLengthBox.getItemText(4), "8 Bars");
    EXPECT_EQ(panel->scanDirBox.getItemText(2), "Ping-Pong");
}

namespace
{
// The item called text in menu, searching submenus (only the one called within, if given); nullptr if none.
const juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text,
                                      const juce::String& within = {})
{
    if (within.isNotEmpty())
    {
        // Finds the parent by its own text first, then searches only its submenu. A parent that is
        // missing or has no submenu gives nullptr and not a match from elsewhere.
        const auto* sub = findItem(menu, within);
        return sub != nullptr && sub->subMenu != nullptr ? findItem(*sub->subMenu, text) : nullptr;
    }
    // The iterator goes into submenus and the first match wins. The pointer returned belongs to
    // the menu, so it may be used only as long as that menu exists.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}
} // namespace

TEST_F(ImagePanelTest, LooksMenuLoadsLooksAndPicturesAndSavesTheUsersOwn)
{
    // A library in the test's temporary folder keeps the user's own looks out of the menu and out
    // of reach of the save below.
    panel->looks = LookLibrary(files.folder.getChildFile("Looks"));
    EXPECT_EQ(panel->looksButton.getRight(), panel->getWidth() - 12);
    EXPECT_LT(panel->looksButton.getBottom(), panel->getPreviewArea().getY());

    auto menu = panel->makeLooksMenu();
    juce::StringArray top;
    // Not recursive, so only the top level is listed. Separators are left out because they have no
    // text to compare.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            top.add(it.getItem().text);
    juce::StringArray expected;
    // Categories are expected once each, in the order in which the factory looks first mention
    // them.
    for (const auto& look : LookLibrary::factoryLooks())
        expected.addIfNotAlreadyThere(look.category);
    expected.addArray(
        {"Your looks", "Built-in pictures", "Save look...", "Load look...", "Show looks folder"});
    EXPECT_EQ(top, expected);
    ASSERT_NE(findItem(menu, "None saved yet"), nullptr);
    EXPECT_FALSE(findItem(menu, "None saved yet")->isEnabled);

    // The parameter's normalised value, which is enough to tell whether it changed.
    const auto level = [this] { return processor.parameterState().getParameter("level")->getValue(); };
    const auto before = level();
    const auto* pingPong = findItem(menu, "Ping-Pong Gate", "Stereo");
    ASSERT_NE(pingPong, nullptr);
    // Runs what choosing the entry would run, without showing the menu.
    pingPong->action();
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    settle();
    const auto withLook = level();
    EXPECT_NE(withLook, before);
    EXPECT_EQ(processor.getImageName(), "ping-pong.png");

    // A built-in picture changes the picture only.
    const auto* rain = findItem(menu, "Rain", "Built-in pictures");
    ASSERT_NE(rain, nullptr);
    rain->action();
    settle();
    EXPECT_EQ(processor.getImageName(), "Rain");
    // Equal to the value the look set, so choosing a picture has left the parameter alone.
    EXPECT_EQ(level(), withLook);

    // Saved as the host would save it, and listed from then on.
    panel->saveLook("My Rain");
    EXPECT_TRUE(panel->getErrorText().isEmpty()) << panel->getErrorText();
    juce::MemoryBlock saved, state;
    ASSERT_TRUE(panel->looks.fileFor("My Rain").loadFileAsData(saved));
    processor.getStateInformation(state);
    // Byte for byte the same as the state the host receives, so a saved look can be loaded the way
    // a session is.
    EXPECT_EQ(saved, state);
    // The menu is built anew to pick up the saved file. It is a temporary, so the pointer is only
    // compared with nullptr here and not kept.
    EXPECT_NE(findItem(panel->makeLooksMenu(), "My Rain"), nullptr);

    // A damaged look is refused where picture errors show, and nothing changes.
    panel->chooseLook(juce::MemoryBlock(saved.getData(), saved.getSize() / 3));
    EXPECT_EQ(panel->getErrorText(), "This is not a Tessarine look, or it is damaged.");
    juce::MemoryBlock after;
    processor.getStateInformation(after);
    EXPECT_EQ(after, state);
}

namespace
{
// WCAG contrast ratio of two colours, 1 to 21.
double contrast(juce::Colour a, juce::Colour b)
{
    // Undoes the sRGB curve for each channel and adds the three with weights that sum to 1, so
    // black gives 0 and white 1. A gray of 128 comes to about 0.216, not 0.5.
    const auto luminance = [](juce::Colour c)
    {
        const auto linear = [](juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const auto la = luminance(a), lb = luminance(b);
    // Taking the larger luminance for the top makes the order of the arguments irrelevant. White
    // on black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most any pixel of the area stands out from the given background.
double strongestContrast(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // 1.0 is the lowest ratio there is, so an empty area or one of the background colour alone
    // returns it.
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, contrast(image.getPixelAt(x, y), background));
    return best;
}
} // namespace

TEST_F(ImagePanelTest, ScanLineAndCaptionsStayVisibleOnAnyPicture)
{
    // White and black each defeat a line or text of their own colour. Middle gray is hard for
    // both: white reaches about 3.9 on it and black about 5.3, so plain white captions would miss
    // the 4.5 wanted below.
    for (const auto shade : {juce::Colours::white, juce::Colours::black, juce::Colour(0xff808080u)})
    {
        SCOPED_TRACE(shade.toDisplayString(false).toStdString());
        panel->loadFile(files.write(
            "plain.png",
            TestSupport::makePicture(160, 120, [shade](juce::Graphics& g) { g.fillAll(shade); })));
        processor.editorFeed().scanPosition = 0.5f;
        settle();
        const auto image = snapshot();
        const auto area = panel->getPreviewArea();
        const auto sx = area.getX() + area.getWidth() / 2;
        const auto y = area.getCentreY();
        // Sixty pixels from the line and far from both captions this is the bare picture. The next
        // check makes sure that it is the shade just loaded.
        const auto picture = image.getPixelAt(sx + 60, y);
        EXPECT_LE(contrast(picture, shade), 1.05);
        EXPECT_GE(strongestContrast(image, {sx - 3, y, 7, 1}, picture), 3.0) << "the scan line does not show";
        // Each box is set 5 pixels in to surround one caption, and its best pixel decides, so
        // either the letters or something drawn behind them may supply the contrast.
        const auto high = juce::Rectangle<int>(area.getX() + 5, area.getY() + 5, 32, 16);
        const auto low = juce::Rectangle<int>(area.getX() + 5, area.getBottom() - 21, 26, 16);
        EXPECT_GE(strongestContrast(image, high, picture), 4.5) << "HIGH does not show";
        EXPECT_GE(strongestContrast(image, low, picture), 4.5) << "LOW does not show";
    }
}
