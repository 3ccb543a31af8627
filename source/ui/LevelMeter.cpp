#include "LevelMeter.h"

#include "Palette.h"

#include <cmath>

void LevelMeter::pushPeaks(float peak0, float peak1)
{
    const std::array<float, 2> peaks{peak0, peak1};
    for (size_t c = 0; c < 2; ++c)
    {
        const auto x = peaks[c];
        const auto d = x > 0.0f ? std::max(20.0f * std::log10(x), floorDb) : floorDb;
        levelDb[c] = d > levelDb[c] ? d : std::max(levelDb[c] - 1.6f, d);
        if (d >= holdDb[c])
        {
            holdDb[c] = d;
            holdTicks[c] = 0;
        }
        else if (++holdTicks[c] > 30)
        {
            holdDb[c] = std::max(holdDb[c] - 1.2f, levelDb[c]);
        }
    }
    // A meter resting on its floor, or on a steady tone whose peaks waver by less than half a pixel, draws
    // the same picture every tick.
    shown.begin();
    shown.addLevels(levelDb, shownRangeDb, static_cast<float>(getWidth()));
    shown.addLevels(holdDb, shownRangeDb, static_cast<float>(getWidth()));
    if (shown.changed())
    {
        ++repaintRequests;
        repaint();
    }
}

void LevelMeter::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto fraction = [](float db)
    { return juce::jlimit(0.0f, 1.0f, (db + shownRangeDb) / shownRangeDb); };
    for (size_t c = 0; c < 2; ++c)
    {
        const auto y = h / 2.0f - 9.5f + 11.0f * static_cast<float>(c);
        g.setColour(Palette::background.darker(0.3f));
        g.fillRoundedRectangle(0.0f, y, w, 8.0f, 2.0f);

        const auto f = fraction(levelDb[c]);
        if (w * f > 0.5f)
        {
            g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0xff8e5534u), 0.0f,
                                                               juce::Colour(0xffe35944u), w));
            g.fillRoundedRectangle(0.0f, y, w * f, 8.0f, 2.0f);
        }

        g.setColour(Palette::withAlphaByte(Palette::white, 0xbf));
        g.fillRect(w * fraction(holdDb[c]) - 1.0f, y, 1.5f, 8.0f);
    }
}
