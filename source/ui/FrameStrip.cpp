/*
 * Draws a tile for each published frame and turns mouse gestures into new frame orders. An edit
 * starts from identity(), changes that list of indices and passes it to arrange(), which asks the
 * plugin and, if accepted, moves the Frame parameter. The tiles themselves change only when
 * setFrames() brings new grids. The parameter counts frames from 1, the strip from 0. What a left
 * press meant is settled in mouseUp(), from dragFrom and dragTo.
 */
#include "FrameStrip.h"

#include "Palette.h"
#include "UiFont.h"
#include "core/EditorConnection.h"
#include "image/GridConversion.h"

#include <numeric>

namespace
{
constexpr int stripGap = 4;
constexpr int stripMinimumTile = 4;
constexpr float stripCorner = 3.0f;

juce::RangedAudioParameter& stripFrameParameter(EditorConnection& plugin)
{
    auto* parameter = plugin.parameterState().getParameter(parameterId(Param::frame));
    jassert(parameter != nullptr);
    return *parameter;
}
} // namespace

FrameStrip::FrameStrip(EditorConnection& pluginToUse)
    : plugin(pluginToUse), frameParameter(stripFrameParameter(pluginToUse))
{
    setTooltip("Frames: click to choose, drag to move, + adds one, right-click to duplicate or remove");
}

void FrameStrip::setFrames(const std::vector<std::shared_ptr<const ImageEngine::Grid>>& grids)
{
    thumbnails.clear();
    for (const auto& grid : grids)
        thumbnails.push_back(grid != nullptr ? ImageEngine::makeCellsImage(*grid) : juce::Image());
    repaint();
}

void FrameStrip::showPlaying(int frame)
{
    if (frame != playing)
    {
        playing = frame;
        repaint();
    }
}

int FrameStrip::chosen() const
{
    const auto frame =
        static_cast<int>(std::lround(frameParameter.convertFrom0to1(frameParameter.getValue())));
    // The parameter can point past the sequence: 5 with three frames gives index 2. An empty strip
    // gives 0.
    return juce::jlimit(0, std::max(0, count() - 1), frame - 1);
}

void FrameStrip::choose(int frame)
{
    frameParameter.beginChangeGesture();
    frameParameter.setValueNotifyingHost(frameParameter.convertTo0to1(static_cast<float>(frame + 1)));
    frameParameter.endChangeGesture();
    repaint();
}

std::vector<int> FrameStrip::identity() const
{
    // The intake's frames, not the thumbnails': a second change before the first is published must not
    // drop the frame it added.
    std::vector<int> order(static_cast<size_t>(std::max(1, plugin.frameCount())));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Each entry of order names the present frame to put in that place: a repeated index duplicates, a
// left-out one removes. The choice moves only after the plugin accepts, so a refusal leaves it
// alone.
void FrameStrip::arrange(const std::vector<int>& order, int chooseAfter)
{
    if (const auto error = plugin.arrangeFrames(order); error.isNotEmpty())
    {
        if (onMessage)
            onMessage(error);
        return;
    }
    choose(chooseAfter);
}

void FrameStrip::move(int from, int to)
{
    auto order = identity();
    if (!juce::isPositiveAndBelow(from, order.size()) || from == to)
        return;
    // The target is the frame's final place, counted after it was taken out: moving 0 to 2 in {0,
    // 1, 2, 3} gives {1, 2, 0, 3}.
    to = juce::jlimit(0, static_cast<int>(order.size()) - 1, to);
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, from);
    arrange(order, to);
}

// The index must be that of an existing frame; the copy goes right after it and is chosen.
void FrameStrip::duplicate(int frame)
{
    auto order = identity();
    order.insert(order.begin() + frame + 1, frame);
    arrange(order, frame + 1);
}

void FrameStrip::remove(int frame)
{
    auto order = identity();
    order.erase(order.begin() + frame);
    // The next frame slides into the gap and is chosen; removing the last of three chooses index
    // 1.
    arrange(order, std::min(frame, static_cast<int>(order.size()) - 1));
}

void FrameStrip::addNew(int after)
{
    auto order = identity();
    // An after of -1, which an empty strip passes, puts the new frame first.
    const auto at = juce::jlimit(0, static_cast<int>(order.size()), after + 1);
    order.insert(order.begin() + at, PictureIntake::newFrame);
    arrange(order, at);
}

juce::Rectangle<int> FrameStrip::tileBounds(int index) const
{
    // Tiles keep the picture's shape until the strip is full; then they narrow, the + tile with them.
    const auto height = std::max(0, getHeight() - 4);
    const auto tiles = count() + 1;
    const auto natural = height * ImageEngine::gridWidth / ImageEngine::gridHeight;
    // 300 pixels with five frames make six tiles and five gaps: (300 - 20) / 6 = 46 pixels at most
    // for each.
    const auto fitting = (getWidth() - stripGap * (tiles - 1)) / tiles;
    const auto width = std::max(stripMinimumTile, std::min(natural, fitting));
    return {index * (width + stripGap), 0, width, height};
}

int FrameStrip::tileAt(juce::Point<int> point) const
{
    for (int i = 0; i <= count(); ++i)
        if (tileBounds(i).expanded(stripGap / 2, 0).contains(point))
            return i;
    return -1;
}

void FrameStrip::paint(juce::Graphics& g)
{
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    const auto choice = chosen();
    for (int i = 0; i < count(); ++i)
    {
        const auto tile = tileBounds(i).toFloat();
        if (thumbnails[static_cast<size_t>(i)].isValid())
            g.drawImage(thumbnails[static_cast<size_t>(i)], tile, juce::RectanglePlacement::stretchToFit);
        if (i == playing)
        {
            g.setColour(Palette::accent);
            // Fills the 4 pixels tileBounds() keeps free below: one of space, three of bar.
            g.fillRect(tile.getX(), tile.getBottom() + 1.0f, tile.getWidth(), 3.0f);
        }
        g.setColour(i == choice ? Palette::text : Palette::outline);
        g.drawRoundedRectangle(tile.reduced(0.5f), stripCorner, i == choice ? 2.0f : 1.0f);
    }

    const auto add = tileBounds(count()).toFloat();
    g.setColour(Palette::outline);
    g.drawRoundedRectangle(add.reduced(0.5f), stripCorner, 1.0f);
    g.setColour(Palette::textDim);
    g.setFont(makeUiFont(std::min(16.0f, add.getHeight() * 0.6f), juce::Font::bold));
    g.drawText("+", add, juce::Justification::centred, false);

    if (dragFrom >= 0 && dragTo >= 0 && dragTo != dragFrom)
    {
        // Where the dragged frame will land: before the tile under the mouse, or after it at the far side.
        const auto target = tileBounds(dragTo).toFloat();
        const auto x =
            dragTo > dragFrom ? target.getRight() + stripGap * 0.5f : target.getX() - stripGap * 0.5f;
        g.setColour(Palette::accent);
        g.fillRect(x - 1.0f, target.getY(), 2.0f, target.getHeight());
    }
}

void FrameStrip::mouseDown(const juce::MouseEvent& event)
{
    const auto tile = tileAt(event.getPosition());
    dragFrom = tile >= 0 && tile < count() ? tile : -1;
    dragTo = -1;
    if (!event.mods.isPopupMenu() || tile < 0)
        return;

    // A right press must not start a drag. On the + tile the menu refers to the last frame and
    // offers only the new one.
    dragFrom = -1;
    const auto frame = std::min(tile, count() - 1);
    juce::PopupMenu menu;
    menu.addItem("Duplicate frame", tile < count(), false, [this, frame] { duplicate(frame); });
    menu.addItem("New frame after", true, false, [this, frame] { addNew(frame); });
    menu.addItem("Remove frame", tile < count() && count() > 1, false, [this, frame] { remove(frame); });
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition());
}

void FrameStrip::mouseDrag(const juce::MouseEvent& event)
{
    if (dragFrom < 0)
        return;
    // Held over its own tile it is still a click; over another it will land there.
    const auto over = tileAt(event.getPosition());
    // Off the tiles the last target is kept, and the + tile counts as the last frame. Returning to
    // the frame's own tile makes it a click again.
    const auto target = over < 0 ? dragTo : std::min(over, count() - 1);
    if (target != dragTo)
    {
        dragTo = target;
        repaint();
    }
}

void FrameStrip::mouseUp(const juce::MouseEvent& event)
{
    const auto from = dragFrom;
    const auto to = dragTo;
    // Cleared before anything else, so the landing mark goes whichever way the gesture ends.
    dragFrom = dragTo = -1;
    repaint();
    if (event.mods.isPopupMenu())
        return;
    if (from >= 0 && to >= 0 && to != from)
        move(from, to);
    else if (const auto tile = tileAt(event.getPosition()); tile == count())
        addNew(count() - 1);
    else if (tile >= 0)
        choose(tile);
}
