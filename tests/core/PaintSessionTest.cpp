/*
 * Drives a PaintSession against a real PictureIntake and checks what the intake ends up holding:
 * the grid that plays, and the name and bytes that get saved. A stroke runs through beginStroke,
 * moveStroke and endStroke, and undo, redo, invert and makeNew work on the same canvas. The tests
 * also decode straight into the intake, without a word to the session, which has to notice that
 * the picture under it has changed.
 */
#include "core/PaintSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
ImageEngine::PaintTool brushOf(int size, ImageEngine::PaintInk ink = ImageEngine::PaintInk::all)
{
    ImageEngine::PaintTool tool;
    tool.size = size;
    tool.ink = ink;
    return tool;
}

// A photo-sized picture whose grid is not the picture's own pixels.
juce::MemoryBlock photoLike()
{
    return makePicture(640, 480,
                       [](juce::Graphics& g)
                       {
                           g.setGradientFill(juce::ColourGradient(juce::Colours::orange, 0.0f, 0.0f,
                                                                  juce::Colours::navy, 640.0f, 480.0f,
                                                                  false));
                           g.fillAll();
                           g.setColour(juce::Colours::white);
                           g.fillEllipse(100.0f, 80.0f, 200.0f, 150.0f);
                       });
}

// The sizes come first because a mismatch there makes the cell comparison pointless. An ASSERT
// leaves only this helper, so the calling test carries on after a failure. Colours are compared
// exactly, with no tolerance for rounding on the way through the PNG.
void expectSameGrid(const ImageEngine::Grid& a, const ImageEngine::Grid& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue);
}

struct PaintSessionTest : ::testing::Test
{
    // Must stay above session: members are built in this order and destroyed in reverse, so the
    // picture and the counter exist for as long as the session that is given them.
    PictureIntake picture;
    int rebuilds = 0;
    PaintSession session{picture, [this] { ++rebuilds; }};
};

// What is saved is a PNG of the cells that decodes to the very grid that plays; undoing every step gives
// back the loaded picture's own bytes and name.
TEST_F(PaintSessionTest, PaintedPicturesSaveTheirCellsAndUndoRestoresTheOriginalBytes)
{
    const auto photo = photoLike();
    ASSERT_TRUE(picture.decode(photo, "sunset.png").isEmpty());

    session.beginStroke(brushOf(4, ImageEngine::PaintInk::left), 10, 10);
    session.moveStroke(60, 40);
    session.endStroke();
    session.invert();
    EXPECT_GT(rebuilds, 0);

    const auto saved = picture.saved();
    EXPECT_EQ(saved.name, "sunset.png (painted)");
    EXPECT_LT(saved.bytes.getSize(), photo.getSize());
    const auto playing = picture.grid();
    ASSERT_NE(playing, nullptr);
    expectSameGrid(*playing, session.canvas().toGrid());

    // A second intake shares nothing with the first, so this grid can only have come from the
    // saved bytes.
    PictureIntake reopened;
    ASSERT_TRUE(reopened.decode(saved.bytes, saved.name).isEmpty());
    expectSameGrid(*reopened.grid(), *playing);

    // Two steps for four calls: the whole stroke, its move included, is one and the inversion is
    // the other. Nothing may be left to undo afterwards.
    session.undo();
    session.undo();
    EXPECT_EQ(picture.saved().name, "sunset.png");
    EXPECT_TRUE(picture.saved().bytes == photo);
    EXPECT_FALSE(session.canUndo());
    // One redo brings back the stroke alone, and that is enough for the picture to count as
    // painted again.
    session.redo();
    EXPECT_EQ(picture.saved().name, "sunset.png (painted)");
}

TEST_F(PaintSessionTest, NamesFollowThePictureAndNew)
{
    EXPECT_EQ(PaintSession::paintedName("a.png", false), "a.png (painted)");
    // The suffix does not pile up when a painted picture is painted again.
    EXPECT_EQ(PaintSession::paintedName("a.png (painted)", false), "a.png (painted)");
    EXPECT_EQ(PaintSession::paintedName("a.png", true), "Painted");
    EXPECT_EQ(PaintSession::paintedName("", false), "Painted");

    // With no picture, painting makes one, and undoing it leaves none again.
    session.beginStroke(brushOf(1), 3, 3);
    session.endStroke();
    EXPECT_EQ(picture.saved().name, "Painted");
    ASSERT_NE(picture.grid(), nullptr);
    session.undo();
    EXPECT_EQ(picture.grid(), nullptr);
    EXPECT_EQ(picture.saved().bytes.getSize(), 0u);

    ASSERT_TRUE(picture.decode(upperHalfWhitePng(), "half.png").isEmpty());
    session.makeNew();
    EXPECT_EQ(picture.saved().name, "Painted");
    const auto blank = picture.grid();
    for (size_t i = 0; i < blank->red.size(); ++i)
        ASSERT_EQ(blank->red[i] + blank->green[i] + blank->blue[i], 0.0f);
}

// A picture loaded from elsewhere (a host's restore, a look) starts painting over; a stroke the user had
// under way never lands on it.
TEST_F(PaintSessionTest, ALoadedPictureStartsPaintingOver)
{
    ASSERT_TRUE(picture.decode(upperHalfWhitePng(), "half.png").isEmpty());
    session.beginStroke(brushOf(2, ImageEngine::PaintInk::right), 100, 100);
    // Makes sure the stroke really began; otherwise the checks below would pass without testing
    // anything.
    ASSERT_TRUE(session.canUndo() || session.canvas().inStroke());

    const auto other = makePicture(32, 24, [](juce::Graphics& g) { g.fillAll(juce::Colours::lime); });
    ASSERT_TRUE(picture.decode(other, "green.png").isEmpty());
    // The rest of the gesture that began on the old picture. Both calls must leave the new
    // picture's name, bytes and undo history alone.
    session.moveStroke(120, 110);
    session.endStroke();
    EXPECT_EQ(picture.saved().name, "green.png");
    EXPECT_TRUE(picture.saved().bytes == other);
    EXPECT_FALSE(session.canUndo());
    // The cell halfway along the line from (100, 100) to (120, 110), where the abandoned stroke
    // would have passed. It must still show the loaded lime.
    EXPECT_EQ(session.canvas().at(110, 105), (ImageEngine::PaintCell{0, 255, 0}));
}
} // namespace
