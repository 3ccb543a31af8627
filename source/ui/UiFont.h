#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place fonts are made: the embedded Open Sans, so the editor looks the same on every machine.
juce::Font makeUiFont(float height, int styleFlags = juce::Font::plain);

// The embedded faces, for the look and feel's default sans-serif.
juce::Typeface::Ptr uiTypeface(bool bold);
