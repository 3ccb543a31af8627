/*
 * Paints strokes and whole-canvas edits into a grid of byte-coloured cells and records each one as
 * an undoable difference. A stroke keeps a copy of the cells as it begins, draws every move
 * through paintCell with the tool and ink fixed at that moment, and on ending compares the copy
 * with the result. Whole-canvas edits, undo and redo first end an open stroke, so steps stay in
 * the order they were made.
 */
#include "PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ImageEngine
{
PaintCell PaintTool::colour() const
{
    if (erase)
        return {};
    // Clamping first keeps the result inside a byte; intensity 0.5 gives 127.5, which rounds to
    // 128.
    const auto v = static_cast<uint8_t>(std::lround(std::clamp(intensity, 0.0f, 1.0f) * 255.0f));
    switch (ink)
    {
    case PaintInk::left:
        return {v, 0, 0};
    case PaintInk::right:
        return {0, 0, v};
    case PaintInk::both:
        return {0, v, 0};
    case PaintInk::all:
        break;
    }
    return {v, v, v};
}

int repeatColumns(PaintRepeat repeat, double beatsPerCycle, int width)
{
    const auto beatsPerRepeat = [repeat]
    {
        switch (repeat)
        {
        case PaintRepeat::beat:
            return 1.0;
        case PaintRepeat::halfBar:
            return 2.0;
        case PaintRepeat::bar:
            return 4.0;
        case PaintRepeat::off:
            break;
        }
        return 0.0;
    }();
    // Off, with its 0 beats, leaves here, and so does a cycle of zero beats, before the division.
    if (beatsPerRepeat <= 0.0 || beatsPerCycle <= beatsPerRepeat)
        return width;
    // For 160 columns and 16 beats, a beat repeat gives 10. A very long cycle could round to 0,
    // hence the minimum of 1.
    return std::max(1, static_cast<int>(std::lround(width * beatsPerRepeat / beatsPerCycle)));
}

PaintCanvas::PaintCanvas(const Grid& original)
    : w(gridWidth), h(gridHeight), cells(static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight))
{
    // The grid holds a decoder's bytes over 255, so rounding gives those bytes back.
    const auto toByte = [](float v)
    { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    if (original.width == w && original.height == h)
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = {toByte(original.red[i]), toByte(original.green[i]), toByte(original.blue[i])};
    // Copied after the conversion, so isOriginal compares bytes with bytes.
    originalCells = cells;
}

void PaintCanvas::paintCell(int x, int y)
{
    // Brushes and drags may reach past the edges; without this test the modulo would wrap such
    // cells back onto the canvas.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // At least 1 keeps the modulo defined and the loop advancing; a period of w gives a single
    // copy at x itself.
    const auto period = std::clamp(tool.repeatPeriod, 1, w);
    // The copies cover the whole row, also left of x: with w 160, period 40 and x 130 they fall at
    // 10, 50, 90 and 130, and their mirrors at 149, 109, 69 and 29.
    const auto phase = x % period;
    for (auto copy = phase; copy < w; copy += period)
    {
        cells[index(copy, y)] = ink;
        if (tool.mirror)
            cells[index(w - 1 - copy, y)] = ink;
    }
}

void PaintCanvas::stamp(int x, int y)
{
    const auto size = std::max(1, tool.size);
    // An even size has no middle cell and extends one further right and down: size 4 covers x - 1
    // to x + 2.
    const auto x0 = x - (size - 1) / 2;
    const auto y0 = y - (size - 1) / 2;
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
            paintCell(x0 + dx, y0 + dy);
}

void PaintCanvas::stampLine(int x0, int y0, int x1, int y1)
{
    // Bresenham: every cell the line passes, none twice, the same path whichever way it is drawn.
    if (x1 < x0 || (x1 == x0 && y1 < y0))
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const auto dx = std::abs(x1 - x0);
    const auto dy = -std::abs(y1 - y0);
    const auto sy = y0 < y1 ? 1 : -1;
    auto error = dx + dy;
    for (;;)
    {
        stamp(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        // Both tests use this one value, so a pass can step in x and y together. From (0, 0) to
        // (3, 1) the stamps fall at (0, 0), (1, 0), (2, 1) and (3, 1).
        const auto twice = 2 * error;
        if (twice >= dy)
        {
            error += dy;
            ++x0;
        }
        if (twice <= dx)
        {
            error += dx;
            y0 += sy;
        }
    }
}

void PaintCanvas::drawShapeTo(int x, int y)
{
    switch (tool.shape)
    {
    case PaintShape::brush:
        // Joins the previous position to this one, so a fast drag leaves no gaps.
        stampLine(lastX, lastY, x, y);
        break;
    case PaintShape::line:
        // Each move starts again from the stroke's snapshot, otherwise every earlier position of
        // the line would stay on the canvas.
        cells = strokeBefore;
        stampLine(anchorX, anchorY, x, y);
        break;
    case PaintShape::rectangle:
        cells = strokeBefore;
        // Filled, one cell at a time; the tool's size plays no part.
        for (auto row = std::min(anchorY, y); row <= std::max(anchorY, y); ++row)
            for (auto column = std::min(anchorX, x); column <= std::max(anchorX, x); ++column)
                paintCell(column, row);
        break;
    }
    lastX = x;
    lastY = y;
}

void PaintCanvas::beginStroke(const PaintTool& strokeTool, int x, int y)
{
    // The open stroke must be committed before its snapshot is overwritten below.
    if (stroking)
        endStroke();
    tool = strokeTool;
    ink = tool.colour();
    stroking = true;
    strokeBefore = cells;
    anchorX = lastX = x;
    anchorY = lastY = y;
    // Last and anchor already equal this point, so a click without a move still paints.
    drawShapeTo(x, y);
}

void PaintCanvas::moveStroke(int x, int y)
{
    if (stroking)
        drawShapeTo(x, y);
}

void PaintCanvas::endStroke()
{
    if (!stroking)
        return;
    stroking = false;
    commit(strokeBefore, fresh);
}

void PaintCanvas::clear()
{
    // Must come before the copy below, so that the stroke becomes a step of its own.
    endStroke();
    const auto before = cells;
    std::fill(cells.begin(), cells.end(), PaintCell{});
    commit(before, fresh);
}

void PaintCanvas::invert()
{
    endStroke();
    const auto before = cells;
    for (auto& cell : cells)
        cell = {static_cast<uint8_t>(255 - cell.red), static_cast<uint8_t>(255 - cell.green),
                static_cast<uint8_t>(255 - cell.blue)};
    commit(before, fresh);
}

void PaintCanvas::makeNew()
{
    endStroke();
    const auto before = cells;
    // Kept because the flag can change while no cell does, as on a canvas that is already black;
    // commit still records that step.
    const auto freshBefore = fresh;
    std::fill(cells.begin(), cells.end(), PaintCell{});
    fresh = true;
    commit(before, freshBefore);
}

void PaintCanvas::commit(const std::vector<PaintCell>& before, bool freshBefore)
{
    Step step;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (cells[i] != before[i])
        {
            step.indices.push_back(static_cast<int>(i));
            step.before.push_back(before[i]);
            step.after.push_back(cells[i]);
        }
    }
    step.freshBefore = freshBefore;
    step.freshAfter = fresh;
    if (step.indices.empty() && freshBefore == fresh)
        return;
    push(std::move(step));
}

void PaintCanvas::push(Step step)
{
    // A new edit discards the steps that were undone, since they no longer follow from the current
    // cells.
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(position), steps.end());
    steps.push_back(std::move(step));
    if (steps.size() > maxUndoSteps)
        steps.pop_front();
    position = steps.size();
}

// Correct only when the canvas is as the neighbouring step left it, which undo and redo ensure by
// moving one step at a time.
void PaintCanvas::apply(const Step& step, bool forward)
{
    const auto& values = forward ? step.after : step.before;
    for (size_t i = 0; i < step.indices.size(); ++i)
        cells[static_cast<size_t>(step.indices[i])] = values[i];
    fresh = forward ? step.freshAfter : step.freshBefore;
}

void PaintCanvas::undo()
{
    endStroke();
    if (canUndo())
        apply(steps[--position], false);
}

void PaintCanvas::redo()
{
    // If the ended stroke changed anything, its commit drops the undone steps and nothing is left
    // to redo.
    endStroke();
    if (canRedo())
        apply(steps[position++], true);
}

bool PaintCanvas::isOriginal() const
{
    return !fresh && cells == originalCells;
}

Grid PaintCanvas::toGrid() const
{
    auto grid = Grid::blank(w, h);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        grid.red[i] = static_cast<float>(cells[i].red) / 255.0f;
        grid.green[i] = static_cast<float>(cells[i].green) / 255.0f;
        grid.blue[i] = static_cast<float>(cells[i].blue) / 255.0f;
    }
    return grid;
}
} // namespace ImageEngine
