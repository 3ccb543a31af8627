#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing shared by every panel of the editor (message thread only).

// A section panel's rounded, softly lit background.
void drawPanelBackground(juce::Graphics& g, juce::Rectangle<float> area);

// A scale's level as it is labelled: a real minus sign (a hyphen is a dot at small sizes), a plus when asked.
juce::String levelLabel(int level, bool withPlus = false);

// The panel background and its title lettering (or the title as text when no lettering is embedded).
// origin is the panel's top-left in its parent, used to put the lettering on whole physical pixels.
void drawSectionHeader(juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                       juce::Point<float> origin);

// The embedded lettering for a section title ("MODES" -> modes_png), decoded once; null when there is none.
const juce::Image& getSectionTitleImage(const juce::String& title);

// Draws the image resampled to the exact physical pixel size of dest, aligned to the pixel grid.
void drawImageCrisp(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest, float opacity,
                    juce::Point<float> origin);

// Fits the image into area keeping its proportions, centred, then draws it crisply.
void drawImageFitted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity,
                     juce::Point<float> origin);

// Box-filter reduction to width x height (neither larger than the source).
juce::Image downsampleAreaAverage(const juce::Image& source, int width, int height);

// Number of resampled images held by the cache behind drawImageCrisp.
size_t scaledImageCacheSize();
