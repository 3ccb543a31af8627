#pragma once

#include "ShownValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Two horizontal bars (channel 0 above channel 1) from -60 dB to 0 dB with a peak hold marker.
class LevelMeter : public juce::Component
{
public:
    static constexpr float floorDb = -80.0f;
    // The bars show levels from this far below 0 dB.
    static constexpr float shownRangeDb = 60.0f;
    static constexpr float barHeight = 8.0f;

    // One tick of the ballistics with the linear peaks since the last tick.
    void pushPeaks(float peak0, float peak1);

    void paint(juce::Graphics& g) override;

    float level(int channel) const { return levelDb[static_cast<size_t>(channel)]; }
    float hold(int channel) const { return holdDb[static_cast<size_t>(channel)]; }
    // Repaints asked for by pushPeaks, so tests can check that a still meter costs nothing.
    int getRepaintRequests() const { return repaintRequests; }
    // What the last of them covered.
    juce::Rectangle<int> getLastRepaintArea() const { return lastRepaintArea; }

private:
    // Where a bar's end or hold marker at this level is drawn, and the rows the bars take.
    float xForLevel(float db) const;
    float barTop(size_t channel) const;

    std::array<float, 2> levelDb{floorDb, floorDb};
    std::array<float, 2> holdDb{floorDb, floorDb};
    std::array<int, 2> holdTicks{0, 0};
    ShownValues shown;
    // The levels as last asked to be drawn: a move repaints only between them and the new ones.
    std::array<float, 4> requestedDb{floorDb, floorDb, floorDb, floorDb};
    int repaintRequests = 0;
    juce::Rectangle<int> lastRepaintArea;
};
