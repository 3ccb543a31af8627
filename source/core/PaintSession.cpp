#include "PaintSession.h"

PaintSession::PaintSession(PictureIntake& pictureToPaint, std::function<void()> onPictureChanged)
    : picture(pictureToPaint), pictureChanged(std::move(onPictureChanged))
{
}

juce::String PaintSession::paintedName(const juce::String& originalName, bool isNew)
{
    static const juce::String suffix = " (painted)";
    if (isNew || originalName.isEmpty())
        return "Painted";
    if (originalName.endsWith(suffix) || originalName == "Painted")
        return originalName;
    return originalName + suffix;
}

ImageEngine::PaintCanvas& PaintSession::follow()
{
    const auto decodes = picture.decodeCount();
    if (!cells.has_value() || decodes != decodesSeen)
    {
        decodesSeen = decodes;
        original = picture.saved();
        originalGrid = picture.grid();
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
        taken = picture.takeUnpainted(decodesSeen, originalGrid, original);
    }
    else
    {
        juce::Image image(juce::Image::RGB, canvas.width(), canvas.height(), false);
        {
            const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                {
                    const auto& cell = canvas.at(x, y);
                    pixels.setPixelColour(x, y, juce::Colour(cell.red, cell.green, cell.blue));
                }
        }
        taken = picture.takePainted(decodesSeen, std::make_shared<const ImageEngine::Grid>(canvas.toGrid()),
                                    image, paintedName(original.name, canvas.isNew()));
    }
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
