// A sequence's frames rearranged, duplicated, removed, added and painted: each frame keeps its own bytes
// where it can, and a painted one is saved as the cells that play.
#include "core/PaintSession.h"
#include "image/PictureDecoder.h"
#include "support/AnimatedGif.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock framePicture(juce::Colour colour)
{
    return TestSupport::makePicture(16, 12, [colour](juce::Graphics& g) { g.fillAll(colour); });
}

bool sameCells(const ImageEngine::Grid& a, const ImageEngine::Grid& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

ImageEngine::Grid decodedGrid(const juce::MemoryBlock& bytes)
{
    PictureIntake intake;
    EXPECT_TRUE(intake.decode(bytes, "check.png").isEmpty());
    return intake.grid() != nullptr ? *intake.grid() : ImageEngine::Grid{};
}

struct FrameEditingTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(picture
                        .decode(std::vector<PictureFile>{
                            {"a.png", originals[0]}, {"b.png", originals[1]}, {"c.png", originals[2]}})
                        .isEmpty());
        grids = picture.frames();
    }

    const std::vector<juce::MemoryBlock> originals{framePicture(juce::Colours::red),
                                                   framePicture(juce::Colours::lime),
                                                   framePicture(juce::Colours::blue)};
    std::vector<PictureIntake::GridPtr> grids;
    PictureIntake picture;
    int rebuilds = 0;
    PaintSession session{picture, [this] { ++rebuilds; }};
};

TEST_F(FrameEditingTest, ArrangingKeepsEachFramesOwnBytes)
{
    constexpr auto added = PictureIntake::newFrame;
    const struct
    {
        const char* what;
        std::vector<int> order;
    } cases[]{{"moved", {2, 0, 1}},
              {"duplicated", {0, 0, 1, 2}},
              {"removed", {0, 2}},
              {"added", {0, added, 1, 2}},
              {"only a new one", {added}}};
    const char* names[]{"a.png", "b.png", "c.png"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(picture.decode(picture.arranged(c.order)).isEmpty());
        const auto saved = picture.savedPictures();
        ASSERT_EQ(saved.size(), c.order.size());
        ASSERT_EQ(picture.frameCount(), static_cast<int>(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i)
        {
            const auto from = c.order[i];
            if (from == added)
            {
                EXPECT_EQ(saved[i].name, "New frame");
                EXPECT_TRUE(
                    sameCells(*picture.grid(static_cast<int>(i)),
                              ImageEngine::Grid::blank(ImageEngine::gridWidth, ImageEngine::gridHeight)));
                continue;
            }
            EXPECT_EQ(saved[i].name, names[from]);
            EXPECT_TRUE(saved[i].bytes == originals[static_cast<size_t>(from)]);
            EXPECT_TRUE(sameCells(*picture.grid(static_cast<int>(i)), *grids[static_cast<size_t>(from)]));
        }
    }
}

// Frames of one animated file have no bytes of their own: rearranged or painted, each becomes a PNG of its
// cells that decodes to exactly the frame that played.
TEST_F(FrameEditingTest, AnAnimatedGifsFramesBecomePicturesOfTheirOwnCells)
{
    using namespace AnimatedGif;
    const auto gif = writeAnimatedGif(
        8, 8, gifTestPalette,
        {gifFrameFilled(0, 0, 8, 8, 0), gifFrameFilled(0, 0, 8, 8, 1), gifFrameFilled(0, 0, 8, 8, 2)});
    ASSERT_TRUE(picture.decode(gif, "anim.gif").isEmpty());
    ASSERT_EQ(picture.frameCount(), 3);
    EXPECT_FALSE(picture.framesStandAlone());
    const auto played = picture.frames();

    ASSERT_TRUE(picture.decode(picture.arranged({2, 1, 0})).isEmpty());
    EXPECT_TRUE(picture.framesStandAlone());
    const auto saved = picture.savedPictures();
    ASSERT_EQ(saved.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(saved[i].name, "anim.gif " + juce::String(3 - static_cast<int>(i)));
        EXPECT_TRUE(sameCells(decodedGrid(saved[i].bytes), *played[2 - i]));
    }

    // Looking at a frame of the file keeps the file whole; painting one first makes its frames stand alone,
    // then paints the one chosen.
    ASSERT_TRUE(picture.decode(gif, "anim.gif").isEmpty());
    session.setFrame(1);
    EXPECT_TRUE(sameCells(session.canvas().toGrid(), *played[1]));
    EXPECT_FALSE(picture.framesStandAlone());
    EXPECT_TRUE(picture.saved().bytes == gif);
    session.beginStroke({}, 0, 0);
    session.endStroke();
    EXPECT_TRUE(picture.framesStandAlone());
    EXPECT_TRUE(sameCells(*picture.grid(0), *played[0]));
    EXPECT_TRUE(sameCells(*picture.grid(2), *played[2]));
    EXPECT_FALSE(sameCells(*picture.grid(1), *played[1]));
}

// A stroke lands on the chosen frame alone; the others keep their bytes; each painted frame saves the cells
// that play, and undoing gives the frame's own bytes back.
TEST_F(FrameEditingTest, PaintingAFrameChangesThatFrameAlone)
{
    ImageEngine::PaintTool white;
    white.size = 4;
    session.setFrame(1);
    session.beginStroke(white, 20, 20);
    session.endStroke();
    EXPECT_GT(rebuilds, 0);
    EXPECT_TRUE(sameCells(*picture.grid(0), *grids[0]));
    EXPECT_TRUE(sameCells(*picture.grid(2), *grids[2]));
    EXPECT_FALSE(sameCells(*picture.grid(1), *grids[1]));
    const auto paintedGrid = picture.grid(1);

    // Another frame painted: the first one's cells are kept as a PNG that decodes to what played.
    session.setFrame(2);
    session.beginStroke(white, 100, 100);
    session.endStroke();
    auto saved = picture.savedPictures();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_TRUE(saved[0].bytes == originals[0]);
    EXPECT_EQ(saved[1].name, "b.png (painted)");
    EXPECT_TRUE(sameCells(decodedGrid(saved[1].bytes), *paintedGrid));
    EXPECT_EQ(saved[2].name, "c.png (painted)");
    EXPECT_TRUE(sameCells(decodedGrid(saved[2].bytes), *picture.grid(2)));

    session.undo();
    saved = picture.savedPictures();
    EXPECT_EQ(saved[2].name, "c.png");
    EXPECT_TRUE(saved[2].bytes == originals[2]);
    EXPECT_TRUE(sameCells(*picture.grid(2), *grids[2]));
    EXPECT_EQ(saved[1].name, "b.png (painted)");
}
} // namespace
