#pragma once

#include <cstdint>

// Which frame of a picture sequence plays, from the musical position counted in scan cycles. Held and
// picked frames take over when the switch rule says; the others follow the cycle count alone, so the same
// song position always plays the same frame. Audio thread; no allocation.
class FrameSequencer
{
public:
    // The orders of the "Advance" and "Switch" parameters' choices.
    enum Mode : int
    {
        hold,
        eachCycle,
        everyTwoCycles,
        everyFourCycles,
        randomOrder,
        picked // by MIDI notes: holds the last picked frame
    };
    enum When : int
    {
        atOnce,
        nextBeat,
        nextCycle
    };

    struct Settings
    {
        int mode = hold;
        int when = nextBeat;
        int chosen = 0; // 0-based: the held frame, or the last picked
        int frameCount = 1;
        double beatsPerCycle = 4.0;
    };

    void reset() noexcept;

    // The frame playing at this position; positions must not go back except on a jump of the song.
    int frameAt(double cycles, const Settings& settings) noexcept;
    // The first position after this one where frameAt may answer differently (a very large number when it
    // cannot change).
    double nextChangeAfter(double cycles, const Settings& settings) const noexcept;

    // Random's frame for one step of a sequence of frameCount frames: never the step before's.
    int randomFrame(int64_t step, int frameCount) noexcept;

    static constexpr double never = 1.0e300;

private:
    int playing = -1; // the held or picked frame now playing
    int pending = -1;
    double pendingAt = 0.0;
    int lastChosen = -1;
    double lastCycles = 0.0;
    // Random walks its steps from the start; the last one is kept so the next costs one step.
    int64_t randomStep = -1;
    int randomValue = 0;
    int randomCount = 0;
};
