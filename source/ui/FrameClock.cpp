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
