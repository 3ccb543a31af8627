#pragma once

#include <functional>
#include <optional>
#include <vector>

// What the editor's frames run: a refresh of every moving display, in the order they were added; a display
// that needs fewer frames asks for every n-th one. Frames land on the display's refreshes, at most
// maximumFrameRate a second, or come from a timer while the display sends none.
class FrameClock
{
public:
    static constexpr int maximumFrameRate = 30;
    static constexpr int frameMilliseconds = 1000 / maximumFrameRate;

    void add(std::function<void()> refresh, int everyNthFrame = 1);
    void tick();
    // The display refreshed at this time: runs a frame if one is due. A refresh up to 2 ms early still
    // counts: refreshes are reported with some jitter, and a 60 Hz display should get every second one.
    void displayRefreshed(double nowMilliseconds);

private:
    struct Display
    {
        std::function<void()> refresh;
        int everyNthFrame;
    };
    std::vector<Display> displays;
    long long frame = 0;
    std::optional<double> lastRefreshFrame;
};
