/*
 * Draws the section frame over its full bounds, passing its position in the parent.
 */
#include "SectionPlaceholder.h"

#include "UiDrawing.h"

void SectionPlaceholder::paint(juce::Graphics& g)
{
    drawSectionHeader(g, getLocalBounds().toFloat(), title, getPosition().toFloat());
}
