#include "UiFont.h"

#include "TessarineFonts.h"

juce::Typeface::Ptr uiTypeface(bool bold)
{
    // Made once; JUCE keeps typefaces alive through their reference counts.
    static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor(
        UiFonts::OpenSansRegular_ttf, static_cast<size_t>(UiFonts::OpenSansRegular_ttfSize));
    static const juce::Typeface::Ptr boldFace = juce::Typeface::createSystemTypefaceFor(
        UiFonts::OpenSansBold_ttf, static_cast<size_t>(UiFonts::OpenSansBold_ttfSize));
    return bold ? boldFace : regular;
}

juce::Font makeUiFont(float height, int styleFlags)
{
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
