#pragma once

#include <juce_graphics/juce_graphics.h>

// The side column's panels (effects and EQ) share one frame: a title row with the ON toggle at its right end,
// and their content below it. In design pixels.
namespace SidePanelLayout
{
constexpr int inset = 10;
constexpr int titleRowHeight = 36;
constexpr int bottomInset = 6;
constexpr int buttonY = 8;
constexpr int buttonWidth = 62;
constexpr int buttonHeight = 24;
constexpr int buttonGap = 8;

inline juce::Rectangle<int> onButton(int panelWidth)
{
    return {panelWidth - buttonWidth - 12, buttonY, buttonWidth, buttonHeight};
}
} // namespace SidePanelLayout
