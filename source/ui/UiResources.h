#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

// The faces, letterings and resampled pictures the editor draws with. JUCE deletes this when its runtime
// shuts down (the host unloading the plug-in), so nothing it holds outlives the runtime's own singletons.
class UiResources : private juce::DeletedAtShutdown
{
public:
    UiResources();
    ~UiResources() override;

    juce::Typeface::Ptr typeface(bool bold) const;

    // An embedded picture by its resource name ("tessarine_logo_png"), decoded once; null when there is none.
    const juce::Image& picture(const juce::String& resourceName);

    // A section's lettering; a null image when there is none.
    const juce::Image& sectionTitle(const juce::String& title)
    {
        return picture(title.toLowerCase() + "_png");
    }

    // The source resampled to exactly width x height physical pixels, made once per size.
    const juce::Image& scaled(const juce::Image& source, int width, int height);
    size_t scaledCount() const { return scaledImages.size(); }

    JUCE_DECLARE_SINGLETON(UiResources, false)

private:
    struct ScaledEntry
    {
        juce::Image
            source; // keeps the source's pixels alive, so their address cannot be reused by another image
        juce::Image scaled;
    };
    using ScaledKey = std::tuple<const void*, int, int>;

    juce::Typeface::Ptr regularFace, boldFace;
    std::map<juce::String, juce::Image> pictures;
    std::map<ScaledKey, ScaledEntry> scaledImages;

    JUCE_DECLARE_NON_COPYABLE(UiResources)
};
