#include "BrondaleBrand.h"

#include "TessarineUiData.h"
#include "UiDrawing.h"
#include "WebAddresses.h"

BrondaleBrand::BrondaleBrand()
    : mark(juce::ImageCache::getFromMemory(UiData::brondale_wide_png, UiData::brondale_wide_pngSize))
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTitle("Brondale Studios website");
    setTooltip(WebAddresses::pluginsPage);
}

void BrondaleBrand::paint(juce::Graphics& g)
{
    drawImageFitted(g, mark, getLocalBounds().toFloat(), isMouseOver() ? 0.95f : 0.65f, getPosition().toFloat());
}

void BrondaleBrand::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains(event.getPosition()) && openPage)
        openPage(juce::URL(WebAddresses::pluginsPage));
}
