#include "LevelMeter.h"

#include "Palette.h"

#include <algorithm>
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
        // The bars' colour depends only on x, so a move changes the pixels between the old and the new ends
        // (and markers), and a little either side for the rounded ends and anti-aliasing.
        const std::array<float, 4> now{levelDb[0], levelDb[1], holdDb[0], holdDb[1]};
        auto left = static_cast<float>(getWidth());
        auto right = 0.0f;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != requestedDb[i])
                for (const auto db : {now[i], requestedDb[i]})
                {
                    left = std::min(left, xForLevel(db));
                    right = std::max(right, xForLevel(db));
                }
        requestedDb = now;
        constexpr float margin = 4.0f;
        lastRepaintArea = juce::Rectangle<float>::leftTopRightBottom(
                              left - margin, barTop(0) - 1.0f, right + margin, barTop(1) + barHeight + 1.0f)
                              .getSmallestIntegerContainer()
                              .getIntersection(getLocalBounds());
        repaint(lastRepaintArea);
    }
}

float LevelMeter::xForLevel(float db) const
{
    return static_cast<float>(getWidth()) * juce::jlimit(0.0f, 1.0f, (db + shownRangeDb) / shownRangeDb);
}

float LevelMeter::barTop(size_t channel) const
{
    return static_cast<float>(getHeight()) / 2.0f - 9.5f + 11.0f * static_cast<float>(channel);
}

void LevelMeter::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    for (size_t c = 0; c < 2; ++c)
    {
        const auto y = barTop(c);
        g.setColour(Palette::background.darker(0.3f));
        g.fillRoundedRectangle(0.0f, y, w, barHeight, 2.0f);

        const auto end = xForLevel(levelDb[c]);
        if (end > 0.5f)
        {
            g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0xff8e5534u), 0.0f,
                                                               juce::Colour(0xffe35944u), w));
            g.fillRoundedRectangle(0.0f, y, end, barHeight, 2.0f);
        }

        g.setColour(Palette::withAlphaByte(Palette::white, 0xbf));
        g.fillRect(xForLevel(holdDb[c]) - 1.0f, y, 1.5f, barHeight);
    }
}
