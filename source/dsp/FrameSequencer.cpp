/*
 * Picks the frame to play from a position in cycles. The cyclic and random modes derive it from
 * the position alone, while hold and picked keep a playing frame and at most one pending switch.
 * Only frameAt registers and carries out switches; nextChangeAfter just reads what it left, so
 * call frameAt first with the same position and settings.
 */
#include "FrameSequencer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint64_t sequencerRandomSeed = 0x7e55a21e5eedull;
// Where Random starts over: far beyond any song, and it bounds the walk after a jump.
constexpr int64_t sequencerRandomPeriod = 1 << 16;

uint64_t sequencerMixed(uint64_t x) noexcept
{
    // splitmix64's finaliser: every bit of the step reaches every bit of the result.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Zero marks the modes that do not follow the cycle count, hold and picked.
int sequencerCyclesPerFrame(int mode) noexcept
{
    switch (mode)
    {
    case FrameSequencer::eachCycle:
    case FrameSequencer::randomOrder:
        return 1;
    case FrameSequencer::everyTwoCycles:
        return 2;
    case FrameSequencer::everyFourCycles:
        return 4;
    default:
        return 0;
    }
}
} // namespace

// The random walk is left alone, since its value depends only on step and frame count.
void FrameSequencer::reset() noexcept
{
    playing = -1;
    pending = -1;
    lastChosen = -1;
    lastCycles = 0.0;
}

int FrameSequencer::randomFrame(int64_t step, int frameCount) noexcept
{
    if (frameCount <= 1)
        return 0;
    // The second modulo brings negative steps into range: -1 becomes 65535.
    step = ((step % sequencerRandomPeriod) + sequencerRandomPeriod) % sequencerRandomPeriod;
    // The walk only goes forward, so an earlier step or another frame count starts it again from
    // step 0.
    if (frameCount != randomCount || step < randomStep)
    {
        randomCount = frameCount;
        randomStep = 0;
        randomValue =
            static_cast<int>(sequencerMixed(sequencerRandomSeed) % static_cast<uint64_t>(frameCount));
    }
    const auto others = static_cast<uint64_t>(frameCount - 1);
    while (randomStep < step)
    {
        ++randomStep;
        // Between 1 and frameCount - 1, so adding it modulo frameCount cannot land on the same
        // frame: with 4 frames the skip is 1, 2 or 3.
        const auto skip =
            1 + static_cast<int>(sequencerMixed(sequencerRandomSeed ^ static_cast<uint64_t>(randomStep)) %
                                 others);
        randomValue = (randomValue + skip) % frameCount;
    }
    return randomValue;
}

int FrameSequencer::frameAt(double cycles, const Settings& s) noexcept
{
    const auto count = std::max(1, s.frameCount);
    if (const auto per = sequencerCyclesPerFrame(s.mode); per > 0)
    {
        // Floor, not truncation, so positions just before zero belong to step -1 and not to step
        // 0.
        const auto step = static_cast<int64_t>(std::floor(cycles / per));
        lastCycles = cycles;
        if (s.mode == randomOrder)
            return randomFrame(step, count);
        return static_cast<int>(((step % count) + count) % count);
    }

    const auto chosen = std::clamp(s.chosen, 0, count - 1);
    if (playing < 0 || playing >= count || cycles < lastCycles)
    {
        // Nothing playing yet, fewer frames than before, or the song jumped back: the choice plays at once.
        playing = chosen;
        pending = -1;
    }
    else if (chosen != lastChosen && chosen != playing)
    {
        pending = chosen;
        switch (s.when)
        {
        case nextBeat:
            // With 4 beats per cycle, position 1.3 is beat 5.2, which rounds up to beat 6,
            // position 1.5. Exactly on a beat the switch happens in this call.
            pendingAt = std::ceil(cycles * s.beatsPerCycle) / s.beatsPerCycle;
            break;
        case nextCycle:
            pendingAt = std::ceil(cycles);
            break;
        default:
            pendingAt = cycles;
            break;
        }
    }
    else if (chosen == playing)
    {
        // Choosing the playing frame again cancels a switch still waiting.
        pending = -1;
    }
    lastChosen = chosen;
    lastCycles = cycles;
    if (pending >= 0 && cycles >= pendingAt)
    {
        playing = pending;
        pending = -1;
    }
    return playing;
}

double FrameSequencer::nextChangeAfter(double cycles, const Settings& s) const noexcept
{
    if (s.frameCount <= 1)
        return never;
    // Always past the current position, even on a boundary: at 2 cycles per frame, position 4
    // gives 6.
    if (const auto per = sequencerCyclesPerFrame(s.mode); per > 0)
        return (std::floor(cycles / per) + 1.0) * per;
    return pending >= 0 && pendingAt > cycles ? pendingAt : never;
}
