/*
 * Builds fonts from the faces UiResources holds and measures text with them, the JUCE version
 * deciding which calls are compiled.
 */
#include "UiFont.h"

#include "UiResources.h"

juce::Typeface::Ptr uiTypeface(bool bold)
{
    return UiResources::getInstance()->typeface(bold);
}

juce::Font makeUiFont(float height, int styleFlags)
{
    // Only the bold flag counts; other styles, such as italic, are ignored.
    const auto face = uiTypeface((styleFlags & juce::Font::bold) != 0);
    // JUCE 8 deprecates the typeface constructor in favour of FontOptions.
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(face).withHeight(height));
#else
    return juce::Font(face).withHeight(height);
#endif
}

float uiTextWidth(const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth(font, text);
#else
    return font.getStringWidthFloat(text);
#endif
}
