#include "CachedLayer.h"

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
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale(1.0f / scale)
                               .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())));
}
