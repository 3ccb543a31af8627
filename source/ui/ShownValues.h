#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The numbers a display last drew from, so a timer tick that would draw the same picture again asks for
// no repaint: an open editor with nothing moving then costs next to nothing.
class ShownValues
{
public:
    // Far below a pixel of any level axis the editor draws.
    static constexpr float levelStepDb = 0.05f;

    // Starts a tick's list of values.
    void begin() { next.clear(); }
    // How many values the tick's list holds so far.
    std::size_t size() const { return next.size(); }
    // A step above zero keeps the value only to that resolution: levels that still creep towards their
    // resting point by fractions of a pixel then count as unchanged.
    void add(float value, float step = 0.0f)
    {
        next.push_back(step > 0.0f ? std::round(value / step) : value);
    }
    template <typename Range> void addAll(const Range& values, float step = 0.0f)
    {
        for (const auto value : values)
            add(value, step);
    }

    // Levels as an axis from 0 dB at the top to -axisDb at the bottom, axisPixels high, shows them: clamped
    // to the axis and kept to half a pixel, so changes that do not show ask for no repaint.
    template <typename Range> void addLevels(const Range& levels, float axisDb, float axisPixels)
    {
        const auto step = std::max(levelStepDb, 0.5f * axisDb / std::max(axisPixels, 1.0f));
        for (const auto level : levels)
            add(std::clamp(level, -axisDb, 0.0f), step);
    }

    // True, and remembers the list, when it differs from the previous tick's.
    bool changed()
    {
        if (next == shown)
            return false;
        std::swap(next, shown);
        return true;
    }

    // What changed since the previous tick, for a list of `leading` single values followed by runs of `bands`
    // levels each (a spectrum, a curve): nothing, all of it (a leading value, or the list's length), or only
    // the bands lowBand to highBand of one run or another, so a display repaints just the part they span.
    struct Change
    {
        bool any = false;
        bool whole = false;
        int lowBand = 0;
        int highBand = 0;
    };
    Change changedBands(std::size_t leading, int bands)
    {
        Change change;
        if (next == shown)
            return change;
        change.any = true;
        change.whole = next.size() != shown.size() || bands <= 0;
        change.lowBand = bands;
        change.highBand = -1;
        for (std::size_t i = 0; i < next.size() && !change.whole; ++i)
            if (next[i] != shown[i])
            {
                if (i < leading)
                {
                    change.whole = true;
                    break;
                }
                const auto band = static_cast<int>((i - leading) % static_cast<std::size_t>(bands));
                change.lowBand = std::min(change.lowBand, band);
                change.highBand = std::max(change.highBand, band);
            }
        if (change.whole)
        {
            change.lowBand = 0;
            change.highBand = std::max(bands - 1, 0);
        }
        std::swap(next, shown);
        return change;
    }

private:
    std::vector<float> next;
    std::vector<float> shown;
};
