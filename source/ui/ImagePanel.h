#pragma once

#include "BackdropPanel.h"
#include "LooksMenu.h"
#include "OpenFileDialog.h"
#include "FrameStrip.h"
#include "PaintToolRow.h"
#include "ScanControls.h"
#include "SequenceRow.h"
#include "image/Grid.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class EditorConnection;

// The "IMAGE" section: takes pictures in (click or drop), shows the published grid with the moving scan
// line, and holds the LOOKS menu and the scan and mask controls.
class ImagePanel : public BackdropPanel, public juce::FileDragAndDropTarget
{
public:
    explicit ImagePanel(EditorConnection& plugin);

    void paintBackdrop(juce::Graphics& g) const override;
    void paintOverBackdrop(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Picks up a newly published grid and follows the scan line.
    // Run by the editor's frame clock (no timer of its own): picks up what changed and repaints.
    void timerCallback();

    // Loads through the processor; a failure's text stays on screen until the next successful load.
    void loadFile(const juce::File& file);

    // Opens the file dialog; replaceable so tests can see a click without a real dialog.
    std::function<void()> onBrowse;
    void openFileChooser();

    // In the header, with room for more switches to its left; its messages show where picture errors do.
    LooksMenu looksMenu;
    // Left of LOOKS: turns the picture into a canvas of its cells, with the tool row above it.
    juce::TextButton paintButton{"PAINT"};
    PaintToolRow paintTools;
    // Over a sequence of more than one frame, when not painting, in the tools' place.
    SequenceRow sequenceRow;
    // Under the picture of a sequence, and under the canvas: choose, move, add or remove frames.
    FrameStrip frameStrip;
    ScanControls scanControls;
    void setPainting(bool shouldPaint);
    bool isPainting() const { return paintButton.getToggleState(); }
    // The cell under a point of the panel, clamped to the canvas.
    juce::Point<int> cellAt(juce::Point<int> position) const;

    juce::Rectangle<int> getPreviewArea() const { return previewArea; }
    const juce::String& getErrorText() const { return errorText; }
    const juce::Image& getPreviewImage() const { return previewImage; }
    float getLastScanPos() const { return lastScanPos; }
    bool isDragOver() const { return dragOver; }
    // Repaints this panel has asked for itself, so tests can check the frames' economy.
    int getRepaintRequests() const { return repaintRequests; }
    // What the scan line covers at this position: all a move of the line repaints.
    juce::Rectangle<int> scanLineArea(float position) const;

private:
    void requestRepaint();
    // Shows a failure's text over the preview; an empty message clears it.
    void showMessage(const juce::String& message);
    void drawMessage(juce::Graphics& g, juce::Rectangle<float> area) const;
    void layOutHeader();
    void drawCanvasLayer(juce::Graphics& g, juce::Rectangle<float> area) const;
    double beatsPerCycle() const;
    void canvasChanged();

    EditorConnection& plugin;
    juce::Image previewImage;
    // The picture scaled into the preview, with its rounded corners.
    CachedLayer pictureLayer;
    int lastVersion = -1;
    int lastFrame = 0;
    int shownFrames = 1;
    float lastScanPos = 0.0f;
    bool dragOver = false;
    juce::String errorText;
    juce::Rectangle<int> previewArea;
    OpenFileDialog dialog{*this};
    int repaintRequests = 0;
    juce::Image canvasImage;
    int lastCanvasChange = -1;
    double lastBeats = 0.0;
    bool stroking = false;
    juce::Point<int> lastCell;
    std::atomic<float>* scanLengthValue = nullptr;

public:
    juce::ComboBox resolutionBox; // in the header, left of LOOKS

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> resolutionAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImagePanel)
};
