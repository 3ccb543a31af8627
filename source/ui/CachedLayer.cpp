#include "CachedLayer.h"

#include <algorithm>
#include <cmath>

void CachedLayer::draw(juce::Graphics& g, juce::Rectangle<int> area, const Painter& paint)
{
    if (area.isEmpty())
        return;

    const auto scale = std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    if (image.isNull() || area != cachedArea || scale != cachedScale)
    {
        const auto w = std::max(static_cast<int>(std::ceil(static_cast<float>(area.getWidth()) * scale)), 1);
        const auto h = std::max(static_cast<int>(std::ceil(static_cast<float>(area.getHeight()) * scale)), 1);
        image =
            juce::Image(opaque ? juce::Image::RGB : juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        {
            juce::Graphics layer(image);
            layer.addTransform(juce::AffineTransform::translation(static_cast<float>(-area.getX()),
                                                                  static_cast<float>(-area.getY()))
                                   .scaled(scale));
            paint(layer);
        }
        cachedArea = area;
        cachedScale = scale;
        ++renders;
    }

    // One image pixel per physical pixel: a plain copy where the area starts on a whole pixel, as at scales 1
    // and 2; elsewhere it is interpolated into place, as JUCE's own component cache does.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const auto place = [&g, scale](const juce::Image& part, juce::Point<int> at)
    {
        g.drawImageTransformed(part, juce::AffineTransform::scale(1.0f / scale)
                                         .translated(static_cast<float>(at.x), static_cast<float>(at.y)));
    };
    if (!inBands || scale != 1.0f)
    {
        place(image, area.getPosition());
        return;
    }

    // JUCE clips a copied image by cutting the clip's complement out of an edge table as large as the image,
    // which for a window-sized layer and a few scattered strips costs more than the copy itself: copy it in
    // bands, each only as wide as the clip reaches in it. Only at one image pixel per whole unit: elsewhere
    // each band would be interpolated on its own (and JUCE 8 places such pieces differently at scale 2).
    constexpr int bandHeight = 32;
    const auto clip = g.getClipBounds().getIntersection(area);
    for (auto y = clip.getY(); y < clip.getBottom(); y += bandHeight)
    {
        const juce::Graphics::ScopedSaveState band(g);
        if (!g.reduceClipRegion(
                {clip.getX(), y, clip.getWidth(), std::min(bandHeight, clip.getBottom() - y)}))
            continue;
        const auto reach = g.getClipBounds();
        place(image.getClippedImage(reach - area.getPosition()), reach.getPosition());
    }
}
