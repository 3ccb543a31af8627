/*
 * Holds the typefaces and two caches behind one singleton: pictures by name, and resampled copies
 * keyed by source pixels and size. A picture decoded by the first is typically the source handed
 * to the second. Neither cache locks, so calls must stay on one thread.
 */
#include "UiResources.h"

#include "TessarineFonts.h"
#include "TessarineUiData.h"
#include "UiDrawing.h"

JUCE_IMPLEMENT_SINGLETON(UiResources)

namespace
{
constexpr size_t scaledLimit = 200;
}

UiResources::UiResources()
    : regularFace(juce::Typeface::createSystemTypefaceFor(
          UiFonts::OpenSansRegular_ttf, static_cast<size_t>(UiFonts::OpenSansRegular_ttfSize))),
      boldFace(juce::Typeface::createSystemTypefaceFor(UiFonts::OpenSansBold_ttf,
                                                       static_cast<size_t>(UiFonts::OpenSansBold_ttfSize)))
{
}

UiResources::~UiResources()
{
    // Clears the singleton pointer so it doesn't dangle.
    clearSingletonInstance();
}

juce::Typeface::Ptr UiResources::typeface(bool bold) const
{
    return bold ? boldFace : regularFace;
}

const juce::Image& UiResources::picture(const juce::String& resourceName)
{
    if (const auto found = pictures.find(resourceName); found != pictures.end())
        return found->second;

    juce::Image image;
    int size = 0;
    if (const auto* data = UiData::getNamedResource(resourceName.toRawUTF8(), size);
        data != nullptr && size > 4)
        image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
    // A missing or undecodable picture is stored as a null image, so it isn't looked up again.
    return pictures.emplace(resourceName, image).first->second;
}

const juce::Image& UiResources::scaled(const juce::Image& source, int width, int height)
{
    // Checked before inserting, so the cache can reach 201 entries. Clearing invalidates every
    // reference returned earlier, so callers must use theirs before calling again.
    if (scaledImages.size() > scaledLimit)
        scaledImages.clear();
    const ScaledKey key{source.getPixelData(), width, height};
    auto found = scaledImages.find(key);
    if (found == scaledImages.end())
    {
        auto image = (source.getWidth() < width || source.getHeight() < height)
                         ? source.rescaled(width, height, juce::Graphics::highResamplingQuality)
                         : downsampleAreaAverage(source, width, height);
        found = scaledImages.emplace(key, ScaledEntry{source, image}).first;
    }
    return found->second.scaled;
}
