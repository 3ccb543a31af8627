/*
 * Drives a paint canvas the way a mouse would and checks the resulting cells and the undo history.
 * A stroke is beginStroke, any number of moveStroke calls and endStroke, after which the canvas
 * holds one more step if a cell changed. Table cases compare the exact set of painted cells for
 * each tool, and smaller tests cover ink colours and repeat spacing. The history tests compare
 * whole copies of the cells while stepping back and forth.
 */
#include "GridFixtures.h"
#include "image/PaintCanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace ImageEngine;

namespace
{
using CellSet = std::set<std::pair<int, int>>;

struct StrokeCase
{
    const char* what;
    PaintTool tool;
    std::vector<std::pair<int, int>> path; // where the mouse went down, then each place it dragged to
    CellSet painted;                       // every cell the stroke leaves in the tool's colour
    bool onWhite = false;                  // the canvas starts white rather than black
};

// The default repeat period is the full grid width, which gives a single copy of the stroke.
PaintTool toolWith(PaintShape shape, int size, int repeatPeriod = gridWidth, bool mirror = false)
{
    PaintTool tool;
    tool.shape = shape;
    tool.size = size;
    tool.repeatPeriod = repeatPeriod;
    tool.mirror = mirror;
    return tool;
}

// Both corners are included, so block(5, 5, 6, 6) is four cells.
CellSet block(int x0, int y0, int x1, int y1)
{
    CellSet cells;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            cells.insert({x, y});
    return cells;
}

Grid uniform(float value)
{
    return GridFixtures::gridFrom([value](int, int, float& r, float& g, float& b) { r = g = b = value; });
}

PaintTool eraser()
{
    auto tool = toolWith(PaintShape::brush, 2);
    tool.erase = true;
    return tool;
}

// Every tool is exact to the cell: the cells a stroke sets, and no others.
TEST(PaintCanvasTest, StrokesSetExactlyTheirCells)
{
    // A brush of size n starts (n - 1) / 2 cells before the mouse, in integer division: size 4 at
    // 10 covers 9 to 12, and size 8 at 0 covers -3 to 4, cut to 0 to 4. Mirroring sends column x
    // to 159 - x, so 5 pairs with 154. Lines and rectangles use only the first and last path
    // points, and the rectangle ignores the brush size.
    const StrokeCase cases[] = {
        {"a one-cell brush", toolWith(PaintShape::brush, 1), {{5, 5}}, {{5, 5}}},
        {"a two-cell brush reaches right and down",
         toolWith(PaintShape::brush, 2),
         {{5, 5}},
         block(5, 5, 6, 6)},
        {"a four-cell brush", toolWith(PaintShape::brush, 4), {{10, 10}}, block(9, 9, 12, 12)},
        {"an eight-cell brush is cut at the corner",
         toolWith(PaintShape::brush, 8),
         {{0, 0}},
         block(0, 0, 4, 4)},
        {"an eight-cell brush at the far corner",
         toolWith(PaintShape::brush, 8),
         {{159, 119}},
         block(156, 116, 159, 119)},
        {"a brush dragged fast leaves no gaps",
         toolWith(PaintShape::brush, 1),
         {{0, 0}, {3, 0}, {3, 2}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}},
        {"a line keeps only where it ends",
         toolWith(PaintShape::line, 1),
         {{0, 0}, {9, 9}, {4, 2}},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"a line drawn backwards takes the same cells",
         toolWith(PaintShape::line, 1),
         {{4, 2}, {0, 0}},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"a wide line", toolWith(PaintShape::line, 2), {{0, 0}, {2, 0}}, block(0, 0, 3, 1)},
        {"a rectangle from corner to corner, either way",
         toolWith(PaintShape::rectangle, 8),
         {{4, 5}, {20, 20}, {2, 3}},
         block(2, 3, 4, 5)},
        {"repeated every 40 columns",
         toolWith(PaintShape::brush, 1, 40),
         {{45, 7}},
         {{5, 7}, {45, 7}, {85, 7}, {125, 7}}},
        {"mirrored about the middle",
         toolWith(PaintShape::brush, 1, gridWidth, true),
         {{5, 7}},
         {{5, 7}, {154, 7}}},
        {"repeated and mirrored",
         toolWith(PaintShape::brush, 1, 80, true),
         {{10, 0}},
         {{10, 0}, {90, 0}, {149, 0}, {69, 0}}},
        {"a rectangle repeats across the edge",
         toolWith(PaintShape::rectangle, 1, 80),
         {{78, 0}, {81, 0}},
         {{78, 0}, {79, 0}, {80, 0}, {81, 0}, {158, 0}, {159, 0}, {0, 0}, {1, 0}}},
        {"the eraser clears to black", eraser(), {{5, 5}}, block(5, 5, 6, 6), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PaintCanvas canvas(uniform(c.onWhite ? 1.0f : 0.0f));
        // Cell 0, 60 serves as the untouched reference, so no case in the table may paint it.
        const auto background = canvas.at(0, 60);
        canvas.beginStroke(c.tool, c.path.front().first, c.path.front().second);
        for (size_t i = 1; i < c.path.size(); ++i)
            canvas.moveStroke(c.path[i].first, c.path[i].second);
        canvas.endStroke();

        CellSet painted;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.at(x, y) != background)
                {
                    EXPECT_EQ(canvas.at(x, y), c.tool.colour()) << x << ", " << y;
                    painted.insert({x, y});
                }
        // Comparing whole sets catches missing cells as well as extra ones.
        EXPECT_EQ(painted, c.painted);
    }
}

TEST(PaintCanvasTest, InksPaintTheirChannelsAtTheirIntensity)
{
    // Half intensity is 127.5 on the 8-bit scale and must round up to 128.
    const std::pair<PaintInk, PaintCell> inks[] = {{PaintInk::left, {128, 0, 0}},
                                                   {PaintInk::right, {0, 0, 128}},
                                                   {PaintInk::both, {0, 128, 0}},
                                                   {PaintInk::all, {128, 128, 128}}};
    for (const auto& [ink, expected] : inks)
    {
        PaintTool tool;
        tool.ink = ink;
        tool.intensity = 0.5f;
        EXPECT_EQ(tool.colour(), expected);
        // Erasing overrides both ink and intensity and gives the empty, black cell.
        tool.erase = true;
        EXPECT_EQ(tool.colour(), PaintCell{});
    }
}

TEST(PaintCanvasTest, RepeatsFollowTheCyclesBeats)
{
    struct Case
    {
        PaintRepeat repeat;
        double beats;
        int columns;
    };
    // The spacing is 160 * length / beats, with lengths of 1, 2 and 4 beats for beat, halfBar and
    // bar. A halfBar over 8 beats gives 160 * 2 / 8 = 40. A bar over 2 beats would give 320 and is
    // held at the full 160.
    const Case cases[] = {
        {PaintRepeat::off, 4.0, 160},    {PaintRepeat::beat, 4.0, 40}, {PaintRepeat::halfBar, 4.0, 80},
        {PaintRepeat::bar, 4.0, 160},    {PaintRepeat::bar, 2.0, 160}, {PaintRepeat::beat, 32.0, 5},
        {PaintRepeat::halfBar, 8.0, 40}, {PaintRepeat::bar, 16.0, 40}, {PaintRepeat::beat, 2.0, 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repeatColumns(c.repeat, c.beats), c.columns)
            << static_cast<int>(c.repeat) << " over " << c.beats << " beats";
}

// One stroke is one step; undoing every one gives the original cells back, and a new stroke drops what
// could have been redone.
TEST(PaintCanvasTest, UndoWalksBackStrokeByStrokeToTheOriginal)
{
    const auto original = GridFixtures::patternGrid();
    PaintCanvas canvas(original);
    const auto start = canvas.allCells();
    ASSERT_TRUE(canvas.isOriginal());
    EXPECT_FALSE(canvas.canUndo());

    std::vector<std::vector<PaintCell>> after;
    // Three steps are kept free for invert, clear and makeNew below, so the history is filled
    // exactly to its limit and nothing drops off. The stroke number is also the column, so the
    // strokes have to fit in 160 columns.
    for (int stroke = 0; stroke < static_cast<int>(PaintCanvas::maxUndoSteps) - 3; ++stroke)
    {
        // Each stroke down a column of its own, so every one changes something.
        canvas.beginStroke(toolWith(PaintShape::brush, 1), stroke, (stroke * 37) % 110);
        // The start row is at most 109, so the ten-cell stroke ends by row 118, inside the grid.
        canvas.moveStroke(stroke, (stroke * 37) % 110 + 9);
        canvas.endStroke();
        after.push_back(canvas.allCells());
    }
    canvas.invert();
    canvas.clear();
    canvas.makeNew();
    EXPECT_TRUE(canvas.isNew());
    EXPECT_FALSE(canvas.isOriginal());

    // Takes back makeNew, clear and invert, which leaves the cells as they were after the last
    // stroke.
    for (int i = 0; i < 3; ++i)
        canvas.undo();
    EXPECT_FALSE(canvas.isNew());
    EXPECT_EQ(canvas.allCells(), after.back());
    // The test decrements i, so the body runs from size - 1 down to 1 and compares with the state
    // one stroke earlier. The first stroke is still in place afterwards and is undone separately.
    for (auto i = after.size(); i-- > 1;)
    {
        canvas.undo();
        ASSERT_EQ(canvas.allCells(), after[i - 1]) << "after undoing stroke " << i;
    }
    canvas.undo();
    EXPECT_TRUE(canvas.isOriginal());
    EXPECT_EQ(canvas.allCells(), start);
    EXPECT_FALSE(canvas.canUndo());
    // Exact equality is possible because patternGrid uses whole 255ths, which 8-bit cells hold
    // without loss.
    EXPECT_TRUE(GridFixtures::sameGrid(canvas.toGrid(), original));

    canvas.redo();
    canvas.redo();
    EXPECT_EQ(canvas.allCells(), after[1]);
    // Many undone strokes are still waiting to be redone here, so the new stroke really has
    // something to drop.
    canvas.beginStroke(toolWith(PaintShape::brush, 1), 80, 80);
    canvas.endStroke();
    EXPECT_FALSE(canvas.canRedo());
}

// Beyond the limit the oldest steps go, and the canvas no longer claims to be the original.
TEST(PaintCanvasTest, TheOldestStepsGoBeyondTheLimit)
{
    PaintCanvas canvas(uniform(0.0f));
    // Five strokes more than the limit, each in its own column, so the steps for columns 0 to 4
    // are dropped.
    for (size_t stroke = 0; stroke < PaintCanvas::maxUndoSteps + 5; ++stroke)
    {
        canvas.beginStroke(toolWith(PaintShape::brush, 1), static_cast<int>(stroke), 0);
        canvas.endStroke();
    }
    size_t undone = 0;
    while (canvas.canUndo())
    {
        canvas.undo();
        ++undone;
    }
    EXPECT_EQ(undone, PaintCanvas::maxUndoSteps);
    EXPECT_GE(undone, 100u);
    EXPECT_FALSE(canvas.isOriginal());
    // Column 4 belongs to the last dropped step and stays painted, while column 5 is the oldest
    // one that could be undone.
    EXPECT_NE(canvas.at(4, 0), PaintCell{});
    EXPECT_EQ(canvas.at(5, 0), PaintCell{});
}

// A stroke that changes nothing, or a second stroke begun before the first ended, makes no empty step.
TEST(PaintCanvasTest, StrokesThatChangeNothingLeaveNoStep)
{
    PaintCanvas canvas(uniform(0.0f));
    canvas.beginStroke(eraser(), 10, 10);
    canvas.endStroke();
    canvas.clear();
    EXPECT_FALSE(canvas.canUndo());

    // Beginning again closes the open stroke as a step of its own, so the single undo below
    // removes only cell 2, 2.
    canvas.beginStroke(toolWith(PaintShape::brush, 1), 1, 1);
    canvas.beginStroke(toolWith(PaintShape::brush, 1), 2, 2);
    canvas.endStroke();
    canvas.undo();
    EXPECT_NE(canvas.at(1, 1), PaintCell{});
    EXPECT_EQ(canvas.at(2, 2), PaintCell{});
}
} // namespace
