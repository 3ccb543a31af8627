#include "ImagePanel.h"

#include "CanvasGuides.h"
#include "Palette.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "core/EditorConnection.h"
#include "image/GridConversion.h"

#include <cmath>

namespace
{
const juce::Colour dragColour{0xff1e88e5u};
const juce::Colour errorColour{0xffff6b6bu};

// Moves shorter than this per tick are not worth a repaint.
constexpr float scanRepaintThreshold = 0.0005f;

// Layout, in design pixels.
constexpr int imageMargin = 12;
constexpr int titleHeight = 24;
constexpr int controlRowHeight = 46; // captions over the boxes and sliders, under the preview
constexpr int previewGap = 8;
constexpr juce::uint8 edgeAlpha = 0xb4; // the dark edge around the scan line
constexpr int looksWidth = 70;          // the LOOKS button, at the title row's right end
constexpr int resolutionWidth = 118;    // the frame-size box, left of LOOKS
constexpr int headerSwitchGap = 6;
constexpr float messageMargin = 8.0f; // between the preview's edge and a message's backing
constexpr float messagePadding = 8.0f;
constexpr int headerSwitchHeight = 22;
constexpr int headerSwitchY = 8;
constexpr int paintWidth = 58;    // the PAINT switch, left of LOOKS
constexpr int toolRowHeight = 22; // the paint tools, over the canvas
constexpr int toolRowGap = 6;
constexpr int frameStripHeight = 30; // under the picture of a sequence, or the canvas
constexpr int frameStripGap = 6;

// HIGH and LOW on the picture, each on a backing in its corner.
constexpr float captionInset = 4.0f; // from the preview's edges
constexpr float captionPadding = 4.0f;
constexpr float captionBackingHeight = 15.0f;
constexpr float captionReach = 48.0f; // wider than either caption's backing
} // namespace

ImagePanel::ImagePanel(EditorConnection& pluginToUse)
    : looksMenu(pluginToUse, [this](const juce::String& message) { showMessage(message); }),
      sequenceRow(pluginToUse.parameterState()), frameStrip(pluginToUse),
      scanControls(pluginToUse.parameterState()), plugin(pluginToUse)
{
    onBrowse = [this] { openFileChooser(); };

    // Each choice with its frame size, so the box says what it trades: timing against low-end detail.
    juce::StringArray resolutions;
    for (size_t i = 0; i < resolutionOrders.size(); ++i)
        resolutions.add(choiceTexts(Param::resolution)[static_cast<int>(i)] + " " +
                        juce::String(1 << resolutionOrders[i]));
    resolutionBox.addItemList(resolutions, 1);
    addAndMakeVisible(resolutionBox);
    resolutionAttachment = std::make_unique<juce::ComboBoxParameterAttachment>(
        *plugin.parameterState().getParameter(parameterId(Param::resolution)), resolutionBox);
    resolutionBox.setTooltip("Resolution: the filter's frame size. Shorter is tighter in time, longer "
                             "tells the low notes apart; the latency follows it.");
    addAndMakeVisible(scanControls);
    addChildComponent(frameStrip);
    frameStrip.onMessage = [this](const juce::String& message) { showMessage(message); };

    addAndMakeVisible(looksMenu);

    paintButton.setClickingTogglesState(true);
    paintButton.setTooltip("Paint on the picture's cells while it plays; right-drag erases, Ctrl+Z undoes");
    paintButton.onClick = [this] { setPainting(paintButton.getToggleState()); };
    addAndMakeVisible(paintButton);
    addChildComponent(paintTools);
    addChildComponent(sequenceRow);
    const auto command = [this](void (PaintSession::*what)())
    {
        return [this, what]
        {
            (plugin.paintSession().*what)();
            canvasChanged();
        };
    };
    paintTools.onClear = command(&PaintSession::clear);
    paintTools.onInvert = command(&PaintSession::invert);
    paintTools.onNew = command(&PaintSession::makeNew);
    paintTools.onUndo = command(&PaintSession::undo);
    paintTools.onRedo = command(&PaintSession::redo);

    scanLengthValue = plugin.parameterState().getRawParameterValue(parameterId(Param::scanLength));
}

void ImagePanel::resized()
{
    invalidateBackdrop();
    const auto innerWidth = std::max(0, getWidth() - 2 * imageMargin);
    const auto innerHeight = std::max(0, getHeight() - 2 * imageMargin);
    const auto title = std::min(innerHeight, titleHeight);
    const auto controls = std::min(innerHeight - title, controlRowHeight);
    const auto preview = innerHeight - title - controls;
    previewArea = {imageMargin, imageMargin + title, innerWidth, preview - std::min(preview, previewGap)};
    sequenceRow.setVisible(!isPainting() && shownFrames > 1);
    if (isPainting() || sequenceRow.isVisible())
    {
        auto& row = isPainting() ? static_cast<juce::Component&>(paintTools) : sequenceRow;
        row.setBounds(previewArea.withHeight(std::min(previewArea.getHeight(), toolRowHeight)));
        previewArea.removeFromTop(std::min(previewArea.getHeight(), toolRowHeight + toolRowGap));
    }
    frameStrip.setVisible(isPainting() || shownFrames > 1);
    if (frameStrip.isVisible())
    {
        const auto strip = std::min(previewArea.getHeight(), frameStripHeight + frameStripGap);
        frameStrip.setBounds(previewArea.removeFromBottom(strip).withTrimmedTop(frameStripGap));
    }
    pictureLayer.invalidate();
    layOutHeader();
    scanControls.setBounds(imageMargin, imageMargin + title + preview, innerWidth, controls);
}

void ImagePanel::layOutHeader()
{
    // The header's switches line up leftwards from the title row's right end, each left of the one before.
    auto right = getWidth() - imageMargin;
    const auto place = [&right](juce::Component& headerSwitch, int width)
    {
        right -= width;
        headerSwitch.setBounds(right, headerSwitchY, width, headerSwitchHeight);
    };
    place(looksMenu, looksWidth);
    right -= headerSwitchGap;
    place(paintButton, paintWidth);
    right -= headerSwitchGap;
    place(resolutionBox, resolutionWidth);
}

void ImagePanel::paintOverBackdrop(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const auto px = area.getX();
    const auto py = area.getY();
    const auto pw = area.getWidth();
    const auto ph = area.getHeight();

    if (isPainting() || previewImage.isValid())
    {
        const juce::Graphics::ScopedSaveState saved(g);
        juce::Path rounded;
        rounded.addRoundedRectangle(area, 6.0f);
        // Scaling the picture up on every repaint of the moving line cost more than copying it once scaled.
        pictureLayer.draw(g, previewArea,
                          [this, &rounded, area](juce::Graphics& layer)
                          {
                              layer.reduceClipRegion(rounded);
                              // Nearest neighbour keeps every grid cell a sharp block.
                              layer.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
                              if (isPainting())
                              {
                                  layer.drawImage(canvasImage, area, juce::RectanglePlacement::stretchToFit);
                                  CanvasGuides::draw(layer, area, beatsPerCycle(),
                                                     plugin.currentSampleRate());
                              }
                              else
                              {
                                  layer.drawImage(previewImage, area, juce::RectanglePlacement::stretchToFit);
                              }
                          });

        // A clip to the rounded corners turns every later fill into edge-table work: only near the ends.
        const auto sx = px + pw * lastScanPos;
        if (sx - 6.0f < px + 6.0f || sx + 6.0f > px + pw - 6.0f)
            g.reduceClipRegion(rounded);
        else
            g.reduceClipRegion(previewArea);

        // A white line with dark edges, so it shows on light pictures as well as dark ones.
        g.setColour(Palette::withAlphaByte(Palette::white, 0x2e));
        g.fillRect(sx - 5.0f, py, 10.0f, ph);
        g.setColour(Palette::withAlphaByte(Palette::black, edgeAlpha));
        g.fillRect(sx - 2.0f, py, 4.0f, ph);
        g.setColour(Palette::withAlphaByte(Palette::white, 0xf2));
        g.fillRect(sx - 1.0f, py, 2.0f, ph);

        // On a backing of their own, so they read over white, black, noise or stripes alike.
        const auto font = makeUiFont(10.0f, juce::Font::bold);
        g.setFont(font);
        for (const auto& [text, top] : {std::pair{"HIGH", true}, std::pair{"LOW", false}})
        {
            const auto corner =
                juce::Rectangle<float>(px + captionInset, 0.0f, captionReach, captionBackingHeight)
                    .withY(top ? py + captionInset : py + ph - captionInset - captionBackingHeight)
                    .getIntersection(area.reduced(captionInset));
            // Laying out text costs more than the strip a moving scan line repaints: skip captions it misses.
            // The canvas names its frequencies instead.
            if (isPainting() || corner.isEmpty() ||
                !g.clipRegionIntersects(corner.getSmallestIntegerContainer()))
                continue;
            const auto backing = corner.withWidth(
                std::min(corner.getWidth(), std::ceil(uiTextWidth(font, text)) + 2.0f * captionPadding));
            g.setColour(Palette::background);
            g.fillRoundedRectangle(backing, 3.0f);
            g.setColour(Palette::text);
            g.drawText(text, backing, juce::Justification::centred, true);
        }
    }

    if (dragOver)
    {
        g.setColour(dragColour);
        g.drawRoundedRectangle(px + 1.0f, py + 1.0f, std::max(pw - 2.0f, 0.0f), std::max(ph - 2.0f, 0.0f),
                               6.0f, 2.0f);
    }

    if (errorText.isNotEmpty())
        drawMessage(g, area);
}

void ImagePanel::drawMessage(juce::Graphics& g, juce::Rectangle<float> area) const
{
    // On an opaque backing of its own: the text must read over any picture, white, black or busy.
    const auto textArea = area.reduced(messageMargin + messagePadding, messageMargin);
    juce::GlyphArrangement text;
    text.addFittedText(makeUiFont(12.0f, juce::Font::plain), errorText, textArea.getX(), textArea.getY(),
                       textArea.getWidth(), textArea.getHeight() - messagePadding,
                       juce::Justification::centredBottom, 2);
    // A band across the preview, as tall as the lines: widths of laid-out text differ between framework
    // versions, and the text must never run past its backing.
    const auto lines = text.getBoundingBox(0, -1, true);
    const auto backing =
        juce::Rectangle<float>(area.getX() + messageMargin, lines.getY() - messagePadding * 0.5f,
                               area.getWidth() - 2.0f * messageMargin, lines.getHeight() + messagePadding);
    g.setColour(Palette::background);
    g.fillRoundedRectangle(backing, 4.0f);
    g.setColour(errorColour);
    text.draw(g);
}

void ImagePanel::paintBackdrop(juce::Graphics& g) const
{
    drawSectionHeader(g, getLocalBounds().toFloat(), "IMAGE", {});

    const auto area = previewArea.toFloat();
    g.setColour(Palette::background);
    g.fillRoundedRectangle(area, 6.0f);
    if (isPainting() || previewImage.isValid())
        return;

    juce::Path outline;
    outline.addRoundedRectangle(area.getX() + 10.0f, area.getY() + 10.0f,
                                std::max(area.getWidth() - 20.0f, 0.0f),
                                std::max(area.getHeight() - 20.0f, 0.0f), 8.0f);
    juce::Path dashed;
    const float dashes[]{5.0f, 4.0f};
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(Palette::outline);
    g.fillPath(dashed);

    g.setColour(Palette::textDim);
    g.setFont(makeUiFont(14.0f, juce::Font::plain));
    g.drawText("Drop an image here, or click to browse", area, juce::Justification::centred, true);
    g.setFont(makeUiFont(11.0f, juce::Font::plain));
    g.drawText("PNG, JPEG or GIF, or choose a look or a built-in picture from LOOKS",
               area.translated(0.0f, 24.0f), juce::Justification::centred, true);
}

void ImagePanel::timerCallback()
{
    scanControls.followScanSync();

    if (const auto notice = plugin.takeStateNotice(); notice.isNotEmpty())
        showMessage(notice);

    if (isPainting())
    {
        // A picture loaded from elsewhere, another frame chosen, or a new cycle length redraws the canvas.
        plugin.paintSession().setFrame(frameStrip.chosen());
        plugin.paintSession().canvas();
        if (plugin.paintSession().changeCount() != lastCanvasChange || beatsPerCycle() != lastBeats)
            canvasChanged();
    }

    const auto snapshot = plugin.maskSnapshot();
    const auto position = plugin.editorFeed().scanPosition.load();
    // A sequence shows the frame playing.
    const auto frames = snapshot.frames != nullptr ? static_cast<int>(snapshot.frames->grids.size()) : 0;
    const auto frame = juce::jlimit(0, std::max(0, frames - 1), plugin.editorFeed().playingFrame.load());
    if (std::max(1, frames) != shownFrames)
    {
        shownFrames = std::max(1, frames);
        resized();
        requestRepaint();
    }
    if (frames > 1)
        sequenceRow.showPlaying(frame, frames);
    frameStrip.showPlaying(frame);

    if (snapshot.version == lastVersion && frame == lastFrame)
    {
        const auto previous = lastScanPos;
        lastScanPos = position;
        // Only the line moved: redraw where it was and where it is, not the panel and its controls.
        if (std::abs(position - previous) > scanRepaintThreshold)
        {
            ++repaintRequests;
            repaint(scanLineArea(previous));
            repaint(scanLineArea(position));
        }
        return;
    }

    if (snapshot.version != lastVersion)
        frameStrip.setFrames(frames > 0 ? snapshot.frames->grids : std::vector<MaskPublication::GridPtr>{});
    lastVersion = snapshot.version;
    lastFrame = frame;
    const auto shown = frames > 0 ? snapshot.frames->grids[static_cast<size_t>(frame)] : nullptr;
    if ((shown != nullptr) != previewImage.isValid())
        invalidateBackdrop(); // the empty panel's invitation comes or goes
    previewImage = shown != nullptr ? ImageEngine::makeCellsImage(*shown) : juce::Image();
    pictureLayer.invalidate();
    lastScanPos = position;
    requestRepaint();
}

juce::Rectangle<int> ImagePanel::scanLineArea(float position) const
{
    // The line's widest layer (its glow) is 10 px; a pixel more each side for the anti-aliased edges.
    const auto area = previewArea.toFloat();
    const auto x = area.getX() + area.getWidth() * position;
    return juce::Rectangle<float>(x - 6.0f, area.getY(), 12.0f, area.getHeight())
        .getSmallestIntegerContainer()
        .getIntersection(previewArea);
}

void ImagePanel::loadFile(const juce::File& file)
{
    showMessage(plugin.loadPicture(file));
}

void ImagePanel::showMessage(const juce::String& message)
{
    errorText = message;
    requestRepaint();
}

void ImagePanel::setPainting(bool shouldPaint)
{
    paintButton.setToggleState(shouldPaint, juce::dontSendNotification);
    paintTools.setVisible(shouldPaint);
    setWantsKeyboardFocus(shouldPaint);
    if (shouldPaint)
        canvasChanged();
    invalidateBackdrop();
    resized();
    requestRepaint();
}

double ImagePanel::beatsPerCycle() const
{
    return scanLengthValue != nullptr ? tableAt(scanLengthBeats, scanLengthValue->load()) : 4.0;
}

void ImagePanel::canvasChanged()
{
    auto& session = plugin.paintSession();
    canvasImage = ImageEngine::makeCellsImage(session.canvas().toGrid());
    lastCanvasChange = session.changeCount();
    lastBeats = beatsPerCycle();
    paintTools.setUndoable(session.canUndo(), session.canRedo());
    pictureLayer.invalidate();
    requestRepaint();
}

juce::Point<int> ImagePanel::cellAt(juce::Point<int> position) const
{
    const auto area = previewArea.toFloat();
    const auto along = [](float offset, float length, int cells)
    {
        return juce::jlimit(
            0, cells - 1,
            static_cast<int>(std::floor(offset / std::max(length, 1.0f) * static_cast<float>(cells))));
    };
    return {along(static_cast<float>(position.x) - area.getX(), area.getWidth(), ImageEngine::gridWidth),
            along(static_cast<float>(position.y) - area.getY(), area.getHeight(), ImageEngine::gridHeight)};
}

void ImagePanel::mouseDown(const juce::MouseEvent& event)
{
    if (!isPainting() || !previewArea.contains(event.getPosition()))
        return;
    if (isShowing())
        grabKeyboardFocus(); // for the undo keys
    auto tool = paintTools.tool(beatsPerCycle());
    tool.erase = event.mods.isPopupMenu();
    if (event.mods.isShiftDown() && tool.shape == ImageEngine::PaintShape::brush)
        tool.shape = ImageEngine::PaintShape::line;
    lastCell = cellAt(event.getPosition());
    stroking = true;
    plugin.paintSession().beginStroke(tool, lastCell.x, lastCell.y);
    canvasChanged();
}

void ImagePanel::mouseDrag(const juce::MouseEvent& event)
{
    if (!stroking)
        return;
    // Many moves fall in the cell before; only a new cell is a change worth a rebuild.
    if (const auto cell = cellAt(event.getPosition()); cell != lastCell)
    {
        lastCell = cell;
        plugin.paintSession().moveStroke(cell.x, cell.y);
        canvasChanged();
    }
}

void ImagePanel::mouseUp(const juce::MouseEvent& event)
{
    if (stroking)
    {
        stroking = false;
        plugin.paintSession().endStroke();
        canvasChanged();
        return;
    }
    if (!isPainting() && !event.mouseWasDraggedSinceMouseDown() &&
        previewArea.contains(event.getPosition()) && onBrowse)
        onBrowse();
}

bool ImagePanel::keyPressed(const juce::KeyPress& key)
{
    if (!isPainting())
        return false;
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    if (key == juce::KeyPress('z', command, 0))
        paintTools.onUndo();
    else if (key == juce::KeyPress('z', command | shift, 0) || key == juce::KeyPress('y', command, 0))
        paintTools.onRedo();
    else
        return false;
    return true;
}

void ImagePanel::openFileChooser()
{
    // Several pictures picked together make a sequence.
    dialog.openSeveral("Choose an image", juce::File(), "*.png;*.jpg;*.jpeg;*.gif",
                       [this](const juce::Array<juce::File>& files)
                       {
                           if (files.size() == 1)
                               loadFile(files.getFirst());
                           else
                               showMessage(plugin.loadPictures(files));
                       });
}

bool ImagePanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Only the names are looked at here; a dropped path need not be a valid absolute one yet. Several
    // pictures make a sequence.
    if (files.isEmpty() || files.size() > PictureIntake::maxFrames)
        return false;
    for (const auto& path : files)
        if (!juce::File::createFileWithoutCheckingPath(path).hasFileExtension("png;jpg;jpeg;gif"))
            return false;
    return true;
}

void ImagePanel::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    requestRepaint();
}

void ImagePanel::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    requestRepaint();
}

void ImagePanel::filesDropped(const juce::StringArray& files, int, int)
{
    dragOver = false;
    juce::Array<juce::File> dropped;
    for (const auto& path : files)
        dropped.add(juce::File(path));
    if (!dropped.isEmpty())
        showMessage(plugin.loadPictures(dropped));
    requestRepaint();
}

void ImagePanel::requestRepaint()
{
    ++repaintRequests;
    repaint();
}
