#pragma once

#include "PictureIntake.h"
#include "image/PaintCanvas.h"

#include <functional>
#include <optional>

// Painting on the loaded picture, for one plug-in instance: the canvas with its undo steps, and every change
// handed to the picture intake so the mask is rebuilt while the stroke goes on. A picture loaded or restored
// from elsewhere, or another frame of a sequence chosen, starts painting over from it. Message thread only.
class PaintSession
{
public:
    // pictureChanged: called after each change the intake took, to rebuild the mask.
    PaintSession(PictureIntake& picture, std::function<void()> pictureChanged);

    const ImageEngine::PaintCanvas& canvas();

    void beginStroke(const ImageEngine::PaintTool& tool, int x, int y);
    void moveStroke(int x, int y);
    void endStroke();
    void clear();
    void invert();
    void makeNew();
    void undo();
    void redo();
    bool canUndo();
    bool canRedo();
    // The frame strokes go to, the first unless told; past a sequence's last, its last.
    void setFrame(int frame);
    int frame() const { return chosenFrame; }

    // Counts the changes, so a view knows when to redraw.
    int changeCount() const { return changes; }

    // What a painted picture is called, after the one painting began from.
    static juce::String paintedName(const juce::String& original, bool isNew);

private:
    ImageEngine::PaintCanvas& follow();
    void publish();
    void separateFrames();
    template <typename Change> void change(Change&& apply)
    {
        separateFrames();
        apply(follow());
        publish();
    }

    PictureIntake& picture;
    std::function<void()> pictureChanged;
    std::optional<ImageEngine::PaintCanvas> cells;
    int decodesSeen = -1;
    int chosenFrame = 0;
    int frameSeen = 0;
    PictureIntake::Saved original;
    PictureIntake::GridPtr originalGrid;
    int changes = 0;
};
