#pragma once

#include <functional>
#include <vector>

// What the editor's one timer runs each frame: a refresh of every moving display, in the order they were
// added; a display that needs fewer frames asks for every n-th one.
class FrameClock
{
public:
    static constexpr int frameMilliseconds = 33;

    void add(std::function<void()> refresh, int everyNthFrame = 1);
    void tick();

private:
    struct Display
    {
        std::function<void()> refresh;
        int everyNthFrame;
    };
    std::vector<Display> displays;
    long long frame = 0;
};
