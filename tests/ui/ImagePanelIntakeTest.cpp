/*
 * Follows picture files into the panel by loading, by dropping and by the click that asks to
 * browse. A drag is judged by the file names alone, while a drop reads the file and either
 * replaces the picture or leaves it and sets the error text. That text and the drag state are
 * checked straight after the call, but the tests call settle() before they look at the pixels or
 * the preview. The fixture supplies the panel, the processor, a folder for files and the count of
 * browse requests.
 */
#include "ImagePanelTestSupport.h"

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// Expected when a file has an accepted extension but its contents cannot be decoded as a picture.
const juce::String unsupportedMessage = "Unsupported image. Use PNG, JPEG or GIF.";
} // namespace

TEST_F(ImagePanelTest, FailedLoadShowsRedTextAndKeepsThePicture)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    settle();
    // The version and grid before the failures; each failed drop must leave both as they are.
    const auto before = processor.maskSnapshot();
    ASSERT_NE(before.grid, nullptr);
    const auto area = panel->getPreviewArea();
    // The band where the message is drawn: 24 px high, ending 6 px above the bottom of the picture
    // area.
    const auto errorStrip = juce::Rectangle<int>(area.getX(), area.getBottom() - 30, area.getWidth(), 24);
    // Greys fail this test because their red is not twice their green. The message colour passes,
    // with a red of 255 against 2 * 107 = 214.
    const auto isRed = [](juce::Colour c) { return c.getRed() > 90 && c.getRed() > 2 * c.getGreen(); };
    // With no red there beforehand, any counted later must come from the message.
    ASSERT_EQ(countPixels(snapshot(), errorStrip, isRed), 0);

    struct Case
    {
        const char* what;
        // A function rather than a file, so each case writes its file only when its turn comes.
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
        // Even the missing file is accepted here, as only its name is looked at; the failure shows
        // up in the drop.
        EXPECT_TRUE(panel->isInterestedInFileDrag({file.getFullPathName()}));
        panel->filesDropped({file.getFullPathName()}, 100, 100);
        EXPECT_EQ(panel->getErrorText(), c.message);
        settle();

        const auto after = processor.maskSnapshot();
        EXPECT_EQ(after.version, before.version);
        // Compares the pointers, so the grid must be the same object and not an equal one built
        // again.
        EXPECT_EQ(after.grid, before.grid);
        EXPECT_EQ(processor.getImageName(), "half.png");
        ASSERT_TRUE(panel->getPreviewImage().isValid());

        const auto image = snapshot();
        EXPECT_GT(countPixels(image, errorStrip, isRed), 30);
        // The exact red shows where the glyphs cover whole pixels; at three times the size every text
        // renderer has such pixels (at 1x JUCE 8's glyphs may cover none fully).
        const auto large = panel->createComponentSnapshot(panel->getLocalBounds(), true, 3.0f);
        // The strip is scaled by three to match the enlarged snapshot.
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
    // Checked before settle(): the message goes as soon as the load succeeds.
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    settle();
    EXPECT_EQ(processor.getImageName(), "again.png");
    EXPECT_EQ(countPixels(snapshot(), errorStrip, isRed), 0);
}

// Several pictures at once make a sequence; one that is not a picture spoils the lot.
TEST_F(ImagePanelTest, DragAcceptsPicturesByTheirExtensionOneOrSeveral)
{
    struct Case
    {
        juce::StringArray paths;
        bool accepted;
    };
    // Builds a path without writing a file, so the answers can rest only on the names.
    const auto at = [this](const char* name) { return files.folder.getChildFile(name).getFullPathName(); };
    // Upper and lower case count the same, and only the last extension matters: "a.png.txt" is
    // refused, and so is "png", which has no extension at all. An empty list is refused too.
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
        {{at("a.png"), at("b.png")}, true},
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
    // The capital extension has to get past both the drag check and the load itself.
    const auto file = files.write("PHOTO.JPG", colourfulPicture(true));
    const juce::StringArray paths{file.getFullPathName()};
    ASSERT_TRUE(panel->isInterestedInFileDrag(paths));

    panel->fileDragEnter(paths, 50, 100);
    EXPECT_TRUE(panel->isDragOver());
    // The blue highlight runs round the picture area.
    const auto area = panel->getPreviewArea();
    // The pixel is one in from the left edge, halfway down. The tolerance of 40 allows for the
    // highlight being blended with what lies beneath it.
    EXPECT_LE(
        channelDistance(snapshot().getPixelAt(area.getX() + 1, area.getCentreY()), juce::Colour(0xff1e88e5u)),
        40);

    panel->filesDropped(paths, 50, 100);
    // A drop comes without a fileDragExit call, so filesDropped has to end the drag state by
    // itself.
    EXPECT_FALSE(panel->isDragOver());
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    EXPECT_EQ(processor.getImageName(), "PHOTO.JPG");
    settle();
    EXPECT_TRUE(panel->getPreviewImage().isValid());
    // The same pixel as before, now measured to be away from the blue, so the highlight has gone
    // from the screen as well as from the flag.
    EXPECT_GT(
        channelDistance(snapshot().getPixelAt(area.getX() + 1, area.getCentreY()), juce::Colour(0xff1e88e5u)),
        40);
}

TEST_F(ImagePanelTest, DragExitDropsTheHighlight)
{
    // The file is never written; entering and leaving with a drag needs only its path.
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
    // The area includes its left and top edges but not its right one, so the top-left corner
    // browses and a click at getRight() does not. The control row and the title strip lie outside
    // the area.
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
        // Reset for each case, so a call counted in one cannot hide a missing call in the next.
        browseCalls = 0;
        // Only the release is sent: its position and whether the mouse was dragged must be enough
        // to decide.
        panel->mouseUp(mouseUpAt(*panel, c.position, c.dragged));
        EXPECT_EQ(browseCalls, c.expectedCalls);
    }
}
