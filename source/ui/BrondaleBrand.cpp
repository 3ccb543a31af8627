/*
 * Shows a wordmark picture that brightens under the mouse and, on a click, hands one web address
 * to a replaceable callback.
 */
#include "BrondaleBrand.h"

#include "UiDrawing.h"
#include "UiResources.h"
#include "WebAddresses.h"

BrondaleBrand::BrondaleBrand() : mark(UiResources::getInstance()->picture("brondale_wide_png"))
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTitle("Brondale Studios website");
    setTooltip(WebAddresses::pluginsPage);
}

void BrondaleBrand::paint(juce::Graphics& g)
{
    drawImageFitted(g, mark, getLocalBounds().toFloat(), isMouseOver() ? 0.95f : 0.65f,
                    getPosition().toFloat());
}

void BrondaleBrand::mouseUp(const juce::MouseEvent& event)
{
    // A drag, a release outside the bounds or an empty openPage does nothing; calling an empty
    // std::function would throw.
    if (!event.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains(event.getPosition()) && openPage)
        openPage(juce::URL(WebAddresses::pluginsPage));
}
