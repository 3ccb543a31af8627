/*
 * Counts frames and runs each added refresh when its interval divides the count, so frame 0 runs
 * them all.
 */
#include "FrameClock.h"

#include <algorithm>
#include <utility>

void FrameClock::add(std::function<void()> refresh, int everyNthFrame)
{
    displays.push_back({std::move(refresh), std::max(1, everyNthFrame)});
}

void FrameClock::tick()
{
    for (const auto& display : displays)
        if (frame % display.everyNthFrame == 0)
            display.refresh();
    ++frame;
}

void FrameClock::displayRefreshed(double nowMilliseconds)
{
    // About 31.3 ms: at 60 Hz the refresh after 16.7 ms is skipped and the one at 33.3 ms runs.
    constexpr auto shortestGap = 1000.0 / maximumFrameRate - 2.0;
    if (lastRefreshFrame && nowMilliseconds - *lastRefreshFrame < shortestGap)
        return;
    lastRefreshFrame = nowMilliseconds;
    tick();
}
