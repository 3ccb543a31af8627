#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A drawing that only changes with its size, or when its owner says so: rendered once per size and physical
// pixel scale into an image, which later paints copy. Owners call invalidate() when what it shows changes.
class CachedLayer
{
public:
    using Painter = std::function<void(juce::Graphics&)>;

    // An opaque layer covers its whole area, and copying it needs no blending. A window-sized layer drawn in
    // the window's own whole pixels (the editor's background) is copied in bands: see draw().
    explicit CachedLayer(bool isOpaque = false, bool windowSized = false)
        : opaque(isOpaque), inBands(windowSized)
    {
    }

    // Draws area through the cache; paint draws it in the same coordinates as g, when the cache is stale.
    void draw(juce::Graphics& g, juce::Rectangle<int> area, const Painter& paint);
    void invalidate() noexcept { image = {}; }
    // Times the drawing was rendered afresh, so tests can check that paints reuse it.
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Image image;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
    int renders = 0;
    bool opaque;
    bool inBands;
};
