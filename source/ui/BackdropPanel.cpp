/*
 * Paints a cached backdrop with live content on top, leaving the backdrop to an outside owner once
 * one has registered its change callback.
 */
#include "BackdropPanel.h"

void BackdropPanel::paint(juce::Graphics& g)
{
    if (!backdropOwner)
        backdrop.draw(g, getLocalBounds(), [this](juce::Graphics& layer) { paintBackdrop(layer); });
    paintOverBackdrop(g);
}

void BackdropPanel::setBackdropOwner(std::function<void()> backdropChanged)
{
    backdropOwner = std::move(backdropChanged);
    backdrop.invalidate();
}

void BackdropPanel::invalidateBackdrop()
{
    backdrop.invalidate();
    if (backdropOwner)
        backdropOwner();
}
