#pragma once

#include "CachedLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A panel whose unchanging look (background, title, scales, captions) is drawn apart from what moves, once
// per size. Alone it caches that look itself; inside the editor, the editor draws it into the window's own
// cached background, so a repaint copies one opaque picture instead of blending a layer per panel.
class BackdropPanel : public juce::Component
{
public:
    // The unchanging look, in the panel's own coordinates.
    virtual void paintBackdrop(juce::Graphics& g) const = 0;
    // What moves, drawn over the backdrop on every paint.
    virtual void paintOverBackdrop(juce::Graphics&) {}

    void paint(juce::Graphics& g) final;

    // Hands the backdrop to an owner that draws it; it is told whenever the backdrop changes.
    void setBackdropOwner(std::function<void()> backdropChanged);
    const CachedLayer& getBackdrop() const { return backdrop; }

protected:
    // What the backdrop shows has changed.
    void invalidateBackdrop();

private:
    CachedLayer backdrop;
    std::function<void()> backdropOwner;
};
