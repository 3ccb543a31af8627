#pragma once

#include <juce_graphics/juce_graphics.h>

// The thin guides over the paint canvas: the cycle's bars and beats across, and the frequencies 100 Hz,
// 1 kHz and 10 kHz where the filter places them on the rows.
namespace CanvasGuides
{
void draw(juce::Graphics& g, juce::Rectangle<float> canvas, double beatsPerCycle, double sampleRate);

// Where a frequency's row lies in the canvas, from its top.
float rowY(juce::Rectangle<float> canvas, double frequencyHz, double sampleRate);
} // namespace CanvasGuides
