#include "dsp/FrameSequencer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
FrameSequencer::Settings sequenceOf(int mode, int frames, int chosen = 0, int when = FrameSequencer::atOnce)
{
    FrameSequencer::Settings s;
    s.mode = mode;
    s.frameCount = frames;
    s.chosen = chosen;
    s.when = when;
    s.beatsPerCycle = 4.0;
    return s;
}

// The modes that follow the cycle count: the frame at positions through a few cycles, and where each next
// changes.
TEST(FrameSequencerTest, CountedModesFollowTheCycles)
{
    struct Case
    {
        int mode;
        int frames;
        std::vector<int> perHalfCycle; // the frame at 0, 0.5, 1, 1.5, ... cycles
        double nextAfterStart;
    };
    const Case cases[] = {
        {FrameSequencer::eachCycle, 3, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1}, 1.0},
        {FrameSequencer::everyTwoCycles, 3, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}, 2.0},
        {FrameSequencer::everyFourCycles, 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 4.0},
        {FrameSequencer::eachCycle, 1, {0, 0, 0, 0, 0, 0}, FrameSequencer::never},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.frames) + " frames");
        FrameSequencer sequencer;
        const auto settings = sequenceOf(c.mode, c.frames);
        for (size_t i = 0; i < c.perHalfCycle.size(); ++i)
            EXPECT_EQ(sequencer.frameAt(0.5 * static_cast<double>(i), settings), c.perHalfCycle[i]) << i;
        EXPECT_EQ(sequencer.nextChangeAfter(0.25, settings), c.nextAfterStart);
    }
}

// Random: the same steps give the same frames in any order of asking, never one twice in a row, and in
// time every frame.
TEST(FrameSequencerTest, RandomRepeatsItselfAndNeverPlaysAFrameTwiceInARow)
{
    for (const int frames : {2, 3, 8, 64})
    {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        FrameSequencer forward;
        std::vector<int> walked;
        for (int step = 0; step < 1000; ++step)
            walked.push_back(forward.randomFrame(step, frames));
        std::set<int> seen(walked.begin(), walked.end());
        for (size_t i = 1; i < walked.size(); ++i)
            ASSERT_NE(walked[i], walked[i - 1]) << "step " << i;
        EXPECT_EQ(seen.size(), static_cast<size_t>(frames));

        // Asked out of order, as a song that jumps back is.
        FrameSequencer jumping;
        for (const int step : {999, 12, 250, 0, 13, 998})
            EXPECT_EQ(jumping.randomFrame(step, frames), walked[static_cast<size_t>(step)]) << step;
    }
    FrameSequencer sequencer;
    EXPECT_EQ(sequencer.frameAt(7.5, sequenceOf(FrameSequencer::randomOrder, 5)),
              sequencer.randomFrame(7, 5));
}

// A held or picked frame takes over when the switch says: at once, on the next beat, on the next cycle.
TEST(FrameSequencerTest, ANewChoiceTakesOverWhenTheSwitchSays)
{
    struct Case
    {
        int when;
        double changedAt;
        double takesOverAt;
    };
    const Case cases[] = {
        {FrameSequencer::atOnce, 1.30, 1.30},
        {FrameSequencer::nextBeat, 1.30, 1.50}, // four beats a cycle
        {FrameSequencer::nextBeat, 1.50, 1.50}, // on a beat: that beat
        {FrameSequencer::nextCycle, 1.30, 2.00},
    };
    for (const int mode : {FrameSequencer::hold, FrameSequencer::picked})
        for (const auto& c : cases)
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", switch " + std::to_string(c.when) + " at " +
                         std::to_string(c.changedAt));
            FrameSequencer sequencer;
            auto settings = sequenceOf(mode, 4, 1, c.when);
            EXPECT_EQ(sequencer.frameAt(0.0, settings), 1);
            EXPECT_EQ(sequencer.frameAt(c.changedAt - 0.01, settings), 1);
            settings.chosen = 3;
            const auto first = sequencer.frameAt(c.changedAt, settings);
            EXPECT_EQ(first, c.takesOverAt == c.changedAt ? 3 : 1);
            if (c.takesOverAt > c.changedAt)
            {
                EXPECT_DOUBLE_EQ(sequencer.nextChangeAfter(c.changedAt, settings), c.takesOverAt);
                EXPECT_EQ(sequencer.frameAt(c.takesOverAt - 0.001, settings), 1);
            }
            EXPECT_EQ(sequencer.frameAt(c.takesOverAt, settings), 3);
            EXPECT_EQ(sequencer.nextChangeAfter(c.takesOverAt, settings), FrameSequencer::never);
        }
}

// A choice beyond the frames there are plays the last; a jump back in the song takes the choice at once.
TEST(FrameSequencerTest, ChoicesAreKeptToTheFramesAndJumpsTakeThemAtOnce)
{
    FrameSequencer sequencer;
    auto settings = sequenceOf(FrameSequencer::hold, 3, 40, FrameSequencer::nextCycle);
    EXPECT_EQ(sequencer.frameAt(5.2, settings), 2);
    settings.chosen = 0;
    EXPECT_EQ(sequencer.frameAt(5.3, settings), 2);
    EXPECT_EQ(sequencer.frameAt(1.0, settings), 0);
}
} // namespace
