#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours; every panel draws with these.
namespace Palette
{
inline const juce::Colour background{0xff0d111cu};
inline const juce::Colour panel{0xff171c2au};
inline const juce::Colour raised{0xff232a3bu};
inline const juce::Colour track{0xff2c3447u};
inline const juce::Colour outline{0xff283047u};
inline const juce::Colour text{0xffe6e8ecu};
inline const juce::Colour textDim{0xff8f97aau};
inline const juce::Colour accent{0xffd0623au};
inline const juce::Colour orange{0xffd0623au};
inline const juce::Colour cyan{0xff4dd0e1u};
inline const juce::Colour white{0xffffffffu};
inline const juce::Colour black{0xff000000u};

// The colour with its alpha byte replaced, as the drawing code writes "colour alpha 0x29".
inline juce::Colour withAlphaByte(juce::Colour colour, juce::uint8 alpha)
{
    return juce::Colour(colour.getRed(), colour.getGreen(), colour.getBlue(), alpha);
}
} // namespace Palette
