#pragma once

#include "image/PaintCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The row of painting tools shown in paint mode: shape, size, ink and its intensity, repeat and mirror, and
// the canvas commands with undo and redo. It only holds the choices; the panel paints with them.
class PaintToolRow : public juce::Component
{
public:
    PaintToolRow();

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    // The chosen tool for a cycle of so many beats (repeats are spaced by beats).
    ImageEngine::PaintTool tool(double beatsPerCycle) const;

    // What the command buttons do; set by the owner.
    std::function<void()> onClear, onInvert, onNew, onUndo, onRedo;
    void setUndoable(bool canUndo, bool canRedo);

    std::array<juce::TextButton, 3> shapeButtons; // Brush, Line, Rect
    juce::ComboBox sizeBox;
    juce::OwnedArray<juce::ShapeButton> inkButtons; // Left, Right, Both, All
    juce::Slider intensitySlider;
    juce::ComboBox repeatBox;
    juce::TextButton mirrorButton{"Mirror"};
    juce::TextButton clearButton{"Clear"};
    juce::TextButton invertButton{"Invert"};
    juce::TextButton newButton{"New"};
    juce::ShapeButton undoButton;
    juce::ShapeButton redoButton;

    int chosenInk() const { return ink; }

private:
    int ink = 3;
    juce::Path undoArrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PaintToolRow)
};
