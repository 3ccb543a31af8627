#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place fonts are made: the embedded Open Sans, so the editor looks the same on every machine.
juce::Font makeUiFont(float height, int styleFlags = juce::Font::plain);

// The advance width of a line of text; JUCE 8 moved this off Font, so it lives here with font creation.
float uiTextWidth(const juce::Font& font, const juce::String& text);

// The embedded faces, for the look and feel's default sans-serif.
juce::Typeface::Ptr uiTypeface(bool bold);
