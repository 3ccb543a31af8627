/*
 * Draws thin beat lines across a canvas, then three labelled frequency lines over them, working
 * out the positions from the arguments on each call.
 */
#include "CanvasGuides.h"

#include "Palette.h"
#include "UiFont.h"
#include "dsp/MaskRowAxis.h"

#include <cmath>

namespace CanvasGuides
{
namespace
{
constexpr double guideBeatsPerBar = 4.0;
constexpr double guideFallbackRate = 48000.0; // before a host has said: where most sessions run
const juce::Colour guideFrequencyColour{0xff4dd0e1u};
} // namespace

float rowY(juce::Rectangle<float> canvas, double frequencyHz, double sampleRate)
{
    // A rate of zero or less counts as unknown and takes the fallback, so the axis is given a
    // positive rate.
    const MaskRowAxis axis(sampleRate > 0.0 ? sampleRate : guideFallbackRate);
    // The axis counts upwards while y grows downwards: position 1 lands on the top edge, 0 on the
    // bottom.
    return canvas.getY() + canvas.getHeight() * static_cast<float>(1.0 - axis.positionOf(frequencyHz));
}

void draw(juce::Graphics& g, juce::Rectangle<float> canvas, double beatsPerCycle, double sampleRate)
{
    const auto beats = static_cast<int>(std::lround(beatsPerCycle));
    for (int beat = 1; beat < beats; ++beat)
    {
        const auto bar = std::fmod(static_cast<double>(beat), guideBeatsPerBar) == 0.0;
        const auto x =
            canvas.getX() + canvas.getWidth() * static_cast<float>(beat) / static_cast<float>(beats);
        g.setColour(Palette::withAlphaByte(Palette::white, bar ? 0x80 : 0x38));
        g.fillRect(x - 0.5f, canvas.getY(), 1.0f, canvas.getHeight());
    }

    const auto font = makeUiFont(9.0f, juce::Font::bold);
    g.setFont(font);
    for (const auto& [hz, text] :
         {std::pair{100.0, "100 Hz"}, std::pair{1000.0, "1 kHz"}, std::pair{10000.0, "10 kHz"}})
    {
        const auto y = rowY(canvas, hz, sampleRate);
        g.setColour(Palette::withAlphaByte(guideFrequencyColour, 0x70));
        g.fillRect(canvas.getX(), y - 0.5f, canvas.getWidth(), 1.0f);
        // On a dark tab of its own, so it reads over any cells.
        const auto width = uiTextWidth(font, text) + 8.0f;
        const juce::Rectangle<float> tab(canvas.getX() + 4.0f, y - 13.0f, width, 12.0f);
        g.setColour(Palette::withAlphaByte(Palette::background, 0xd0));
        g.fillRoundedRectangle(tab, 2.0f);
        g.setColour(guideFrequencyColour);
        g.drawText(text, tab, juce::Justification::centred, false);
    }
}
} // namespace CanvasGuides
