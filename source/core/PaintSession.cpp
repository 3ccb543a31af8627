/*
 * Each edit takes the same three steps: the frames of an animated file are split apart, the canvas
 * is brought in line with the loaded picture, and the changed canvas goes to the intake. The order
 * matters, because splitting decodes the picture the canvas is built from, and publishing needs a
 * canvas to exist. Queries bring the canvas in line too, so even a read can start a fresh one and
 * lose the undo steps.
 */
#include "PaintSession.h"

#include "image/GridConversion.h"

#include <algorithm>
#include <numeric>

PaintSession::PaintSession(PictureIntake& pictureToPaint, std::function<void()> onPictureChanged)
    : picture(pictureToPaint), pictureChanged(std::move(onPictureChanged))
{
}

// The suffix is added once: "cat" becomes "cat (painted)" and keeps that name when painting starts
// from it again.
juce::String PaintSession::paintedName(const juce::String& originalName, bool isNew)
{
    static const juce::String suffix = " (painted)";
    if (isNew || originalName.isEmpty())
        return "Painted";
    if (originalName.endsWith(suffix) || originalName == "Painted")
        return originalName;
    return originalName + suffix;
}

void PaintSession::setFrame(int frame)
{
    chosenFrame = std::max(0, frame);
}

void PaintSession::separateFrames()
{
    // Frames of one animated file are painted as pictures of their own; until a change, the file stays whole.
    if (picture.frameCount() <= 1 || picture.framesStandAlone())
        return;
    // The order is 0, 1, 2 and so on, so the frames keep their places.
    std::vector<int> order(static_cast<size_t>(picture.frameCount()));
    std::iota(order.begin(), order.end(), 0);
    if (picture.decode(picture.arranged(order)).isEmpty() && pictureChanged != nullptr)
        pictureChanged();
}

ImageEngine::PaintCanvas& PaintSession::follow()
{
    const auto decodes = picture.decodeCount();
    // With 4 frames, a chosen frame of 7 gives 3; with no picture it gives 0. chosenFrame itself
    // stays 7, so a longer sequence loaded later can use it.
    const auto frame = std::min(chosenFrame, std::max(0, picture.frameCount() - 1));
    if (!cells.has_value() || decodes != decodesSeen || frame != frameSeen)
    {
        decodesSeen = decodes;
        frameSeen = frame;
        original = picture.saved(frame);
        originalGrid = picture.grid(frame);
        // With no grid to start from, painting begins on a default one.
        cells.emplace(originalGrid != nullptr ? *originalGrid : ImageEngine::Grid{});
        ++changes;
    }
    return *cells;
}

void PaintSession::publish()
{
    const auto& canvas = *cells;
    bool taken = false;
    if (canvas.isOriginal())
    {
        // A canvas back at its original returns the saved picture, not an image made from its
        // cells.
        taken = picture.takeUnpainted(decodesSeen, frameSeen, originalGrid, original);
    }
    else
    {
        auto grid = std::make_shared<const ImageEngine::Grid>(canvas.toGrid());
        const auto image = ImageEngine::makeCellsImage(*grid);
        taken = picture.takePainted(decodesSeen, frameSeen, std::move(grid), image,
                                    paintedName(original.name, canvas.isNew()));
    }
    // Counted even when the intake does not take the change, since the canvas itself may look
    // different.
    ++changes;
    if (taken && pictureChanged != nullptr)
        pictureChanged();
}

const ImageEngine::PaintCanvas& PaintSession::canvas()
{
    return follow();
}

void PaintSession::beginStroke(const ImageEngine::PaintTool& tool, int x, int y)
{
    change([&](ImageEngine::PaintCanvas& c) { c.beginStroke(tool, x, y); });
}

void PaintSession::moveStroke(int x, int y)
{
    change([&](ImageEngine::PaintCanvas& c) { c.moveStroke(x, y); });
}

void PaintSession::endStroke()
{
    change([](ImageEngine::PaintCanvas& c) { c.endStroke(); });
}

void PaintSession::clear()
{
    change([](ImageEngine::PaintCanvas& c) { c.clear(); });
}

void PaintSession::invert()
{
    change([](ImageEngine::PaintCanvas& c) { c.invert(); });
}

void PaintSession::makeNew()
{
    change([](ImageEngine::PaintCanvas& c) { c.makeNew(); });
}

void PaintSession::undo()
{
    change([](ImageEngine::PaintCanvas& c) { c.undo(); });
}

void PaintSession::redo()
{
    change([](ImageEngine::PaintCanvas& c) { c.redo(); });
}

bool PaintSession::canUndo()
{
    return follow().canUndo();
}

bool PaintSession::canRedo()
{
    return follow().canRedo();
}
