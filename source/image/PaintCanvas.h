#pragma once

#include "Grid.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace ImageEngine
{
// One cell of a painted picture, in the bytes a PNG of it holds.
struct PaintCell
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const PaintCell& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const PaintCell& other) const { return !(*this == other); }
};

enum class PaintShape
{
    brush,
    line,
    rectangle
};

// Which channel a colour plays in: red the left, blue the right, green both at half gain, white both in full.
enum class PaintInk
{
    left,
    right,
    both,
    all
};

enum class PaintRepeat
{
    off,
    beat,
    halfBar,
    bar
};

struct PaintTool
{
    PaintShape shape = PaintShape::brush;
    int size = 1; // the brush's side in cells
    PaintInk ink = PaintInk::all;
    float intensity = 1.0f; // brightness, the gain the cells play
    bool erase = false;
    // Columns between copies of a stroke; the width or more for none (see repeatColumns).
    int repeatPeriod = gridWidth;
    bool mirror = false; // also paints each cell at the cycle's mirrored time

    PaintCell colour() const;
};

// The columns between repeats of a stroke in a cycle of so many beats (4 beats a bar); the whole width when
// a repeat would not fit in the cycle.
int repeatColumns(PaintRepeat repeat, double beatsPerCycle, int width = gridWidth);

// The 160 x 120 cells a user paints, with the strokes that can be undone. Plain data: cells in, cells out;
// whoever owns it maps the mouse to cells and publishes the result.
class PaintCanvas
{
public:
    // At least this many steps can be undone.
    static constexpr size_t maxUndoSteps = 128;

    // A canvas of the grid's cells, which become the picture "original" stands for; a grid of another size
    // is taken as black.
    explicit PaintCanvas(const Grid& original);

    int width() const { return w; }
    int height() const { return h; }
    const PaintCell& at(int x, int y) const { return cells[index(x, y)]; }
    const std::vector<PaintCell>& allCells() const { return cells; }

    // A stroke: begun where the mouse went down, moved as it drags, ended as it goes up; it is one undo
    // step. A brush paints along the path; a line or rectangle goes from where it began to where it is now.
    void beginStroke(const PaintTool& tool, int x, int y);
    void moveStroke(int x, int y);
    void endStroke();
    bool inStroke() const { return stroking; }

    // Whole-canvas steps.
    void clear();
    void invert();
    // A black picture of its own, no longer the one painting began from.
    void makeNew();

    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < steps.size(); }
    void undo();
    void redo();

    // The picture painting began from, unchanged: what is saved is then that picture's own bytes.
    bool isOriginal() const;
    // Whether the canvas is a picture of its own since makeNew.
    bool isNew() const { return fresh; }

    // The cells as the grid a decoder makes of their PNG.
    Grid toGrid() const;

private:
    struct Step
    {
        std::vector<int> indices;
        std::vector<PaintCell> before;
        std::vector<PaintCell> after;
        bool freshBefore = false;
        bool freshAfter = false;
    };

    size_t index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    }
    void paintCell(int x, int y);
    void stamp(int x, int y);
    void stampLine(int x0, int y0, int x1, int y1);
    void drawShapeTo(int x, int y);
    // Makes a step of every cell that differs from before, whole-canvas or stroke alike.
    void commit(const std::vector<PaintCell>& before, bool freshBefore);
    void push(Step step);
    void apply(const Step& step, bool forward);

    int w;
    int h;
    std::vector<PaintCell> cells;
    std::vector<PaintCell> originalCells;
    bool fresh = false;

    PaintTool tool;
    PaintCell ink;
    bool stroking = false;
    int anchorX = 0, anchorY = 0, lastX = 0, lastY = 0;
    std::vector<PaintCell> strokeBefore; // the cells as the stroke found them

    std::deque<Step> steps;
    size_t position = 0; // steps before this one are done
};
} // namespace ImageEngine
