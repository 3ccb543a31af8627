/*
 * Checks the clock that turns song position or a free-running phase into a scan position between 0
 * and 1. The position at sample 1024 is the clock's current one, and earlier samples look back
 * from there.
 */
#include "dsp/ScanClock.h"

#include <gtest/gtest.h>

namespace
{
ScanClock freeClock(double phase, double rate, int direction = ScanClock::forward)
{
    ScanClock c;
    c.synced = false;
    c.phase = phase;
    c.rateHz = rate;
    c.sampleRate = 48000.0;
    c.direction = direction;
    return c;
}

TEST(ScanClockTest, SyncedPositionFollowsTheBar)
{
    ScanClock c;
    c.synced = true;
    c.ppq = 2.0;
    // Beats per sample at 120 BPM: two beats a second over 48000 samples.
    c.beatsPerSample = 120.0 / 60.0 / 48000.0;
    c.lengthBeats = 4.0;
    EXPECT_FLOAT_EQ(c.positionAt(1024), 0.5f);
    // A 4-beat cycle at 120 BPM lasts two seconds.
    EXPECT_NEAR(c.positionAt(0), 0.5 - 1024.0 / 96000.0, 1e-6);

    // Cycles start at whole multiples of the length, whatever came before.
    c.ppq = 8.0 + 1024.0 * c.beatsPerSample;
    EXPECT_NEAR(c.positionAt(0), 0.0, 1e-6);
}

TEST(ScanClockTest, FreeRunningLookBackWrapsBelowZero)
{
    const auto c = freeClock(0.0, 0.25);
    // At 0.25 Hz a cycle lasts 192000 samples, so looking back 1024 from phase 0 wraps to about
    // 0.9947.
    EXPECT_NEAR(c.positionAt(0), 1.0 - 1024.0 / (4.0 * 48000.0), 1e-6);
    EXPECT_FLOAT_EQ(c.positionAt(1024), 0.0f);
    EXPECT_DOUBLE_EQ(ScanClock::advancePhase(0.0, 512, 0.25, 48000.0), 512.0 * 0.25 / 48000.0);
    EXPECT_DOUBLE_EQ(ScanClock::advancePhase(0.3, 0, 0.25, 48000.0), 0.3);
    // One second at 0.25 Hz adds 0.25, and 1.15 wraps to 0.15.
    EXPECT_NEAR(ScanClock::advancePhase(0.9, 48000, 0.25, 48000.0), 0.15, 1e-12);
}

struct DirectionCase
{
    int direction;
    double rawFraction;
    float expected;
};

TEST(ScanClockTest, DirectionsMapTheRawFraction)
{
    // Ping-pong climbs to 1 at the halfway point and comes back down, so 0.25 and 0.75 both give
    // 0.5. An unknown direction such as 7 acts as forward.
    const DirectionCase cases[] = {
        {ScanClock::forward, 0.25, 0.25f}, {ScanClock::reverse, 0.25, 0.75f},
        {ScanClock::pingPong, 0.25, 0.5f}, {ScanClock::pingPong, 0.75, 0.5f},
        {ScanClock::pingPong, 0.5, 1.0f},  {7, 0.25, 0.25f},
    };
    for (const auto& c : cases)
    {
        // At sample 1024 the raw position is exactly the phase.
        const auto clock = freeClock(c.rawFraction, 1.0, c.direction);
        EXPECT_FLOAT_EQ(clock.positionAt(1024), c.expected) << c.direction << " " << c.rawFraction;
    }
}
} // namespace
