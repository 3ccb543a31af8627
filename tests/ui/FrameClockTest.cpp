// Frames follow the display's refreshes at up to 30 a second on any refresh rate, jitter included, and each
// display gets the frames it asked for.
#include "ui/FrameClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct RefreshCase
{
    const char* display;
    double periodMs;
    double jitterMs; // alternately late and early by this much
    double framesPerSecond;
};

// Frame times over three seconds of refreshes.
std::vector<double> frameTimes(const RefreshCase& c)
{
    FrameClock clock;
    std::vector<double> times;
    double now = 0.0;
    clock.add([&] { times.push_back(now); });
    for (int n = 0; n * c.periodMs < 3000.0; ++n)
    {
        now = n * c.periodMs + (n % 2 == 0 ? c.jitterMs : -c.jitterMs);
        clock.displayRefreshed(now);
    }
    return times;
}
} // namespace

TEST(FrameClockTest, FramesLandOnRefreshesAtUpToThirtyASecond)
{
    const RefreshCase cases[] = {
        {"60 Hz", 1000.0 / 60.0, 0.0, 30.0},
        {"60 Hz, reported 1 ms early or late", 1000.0 / 60.0, 1.0, 30.0},
        {"a 16 ms timer standing in for 60 Hz", 16.0, 0.5, 31.25},
        {"100 Hz", 10.0, 0.3, 25.0},
        {"120 Hz", 1000.0 / 120.0, 0.5, 30.0},
        {"144 Hz", 1000.0 / 144.0, 0.0, 144.0 / 5.0},
        {"30 Hz", 1000.0 / 30.0, 0.0, 30.0},
        {"24 Hz", 1000.0 / 24.0, 0.0, 24.0},
    };
    for (const auto& c : cases)
    {
        const auto times = frameTimes(c);
        EXPECT_NEAR(static_cast<double>(times.size()) / 3.0, c.framesPerSecond, 0.4) << c.display;
        for (size_t n = 1; n < times.size(); ++n)
            ASSERT_GE(times[n] - times[n - 1], 1000.0 / 30.0 - 2.0) << c.display << ", frame " << n;
    }
}

TEST(FrameClockTest, DisplaysGetEveryFrameOrEveryNthInTheOrderAdded)
{
    FrameClock clock;
    std::vector<char> calls;
    clock.add([&] { calls.push_back('a'); });
    clock.add([&] { calls.push_back('b'); }, 3);
    clock.add([&] { calls.push_back('c'); }, 0); // every frame, not never
    for (int n = 0; n < 4; ++n)
        clock.tick();
    EXPECT_EQ(std::string(calls.begin(), calls.end()), "abcacacabc");

    // The first refresh runs a frame at once; one too soon after it runs none.
    calls.clear();
    clock.displayRefreshed(1000.0);
    clock.displayRefreshed(1020.0);
    EXPECT_EQ(std::string(calls.begin(), calls.end()), "ac");
}
