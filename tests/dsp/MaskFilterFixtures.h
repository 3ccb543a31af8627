#pragma once

#include "dsp/MaskFilter.h"
#include "dsp/ScanClock.h"
#include "image/Mask.h"
#include "support/TestMath.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Signals, masks, clocks and the way a stream is cut, shared by the mask filter tests.
namespace MaskFilterFixtures
{
using ImageEngine::Mask;
using TestMath::pi;

using Audio = std::vector<std::vector<float>>;

inline constexpr int gate = 0;

inline constexpr int eq = 1;

inline constexpr int delay = MaskFilter::standardSize;

inline float hashToUnit(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x >> 8) / 16777215.0f;
}

inline std::vector<float> noise(int length, uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * (2.0f * hashToUnit(seed * 7919U + static_cast<uint32_t>(i)) - 1.0f);
    return samples;
}

inline std::vector<float> sine(int length, double hz, double sampleRate, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * pi * hz * static_cast<double>(i) / sampleRate));
    return samples;
}

inline Audio stereoNoise(int length)
{
    return {noise(length, 1), noise(length, 2)};
}

// value(plane, column, row) with plane 0 = left, 1 = right.
inline Mask makeMask(int columns, int rows, const std::function<float(int, int, int)>& value)
{
    Mask mask;
    mask.columns = columns;
    mask.rows = rows;
    const auto cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    mask.left.resize(cells);
    mask.right.resize(cells);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            const auto index = static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r);
            mask.left[index] = value(0, c, r);
            mask.right[index] = value(1, c, r);
        }
    return mask;
}

inline Mask uniformMask(float value)
{
    return makeMask(2, 4, [value](int, int, int) { return value; });
}

inline Mask pictureMask()
{
    return makeMask(160, 120,
                    [](int plane, int c, int r)
                    { return hashToUnit(static_cast<uint32_t>((plane * 160 + c) * 120 + r)); });
}

// A clock that answers the same position for every sample of every block.
inline ScanClock pinnedClock(float position, double sampleRate = 48000.0)
{
    ScanClock clock;
    clock.synced = false;
    clock.rateHz = 0.0;
    clock.sampleRate = sampleRate;
    if (position >= 1.0f)
    {
        clock.direction = ScanClock::reverse; // 1 - frac(0) = 1 exactly
        clock.phase = 0.0;
    }
    else
    {
        clock.direction = ScanClock::forward;
        clock.phase = position;
    }
    return clock;
}

inline ScanClock movingClock(double rateHz, double sampleRate, int32_t direction = ScanClock::forward)
{
    ScanClock clock;
    clock.synced = false;
    clock.rateHz = rateHz;
    clock.sampleRate = sampleRate;
    clock.phase = 0.3;
    clock.direction = direction;
    return clock;
}

// How the host delivers the stream: host blocks (cycled) that are cut into sub-blocks of at most
// maxSubBlock samples, each handed to the filter with its offset in the host block, as the processor does.
struct Cutting
{
    std::vector<int> hostBlocks;
    int maxSubBlock = 1024;
};

// Test name, e.g. "Blocks_7_1024_300_Sub1024".
inline std::string describe(const Cutting& cutting)
{
    std::string text = "Blocks";
    for (auto size : cutting.hostBlocks)
        text += "_" + std::to_string(size);
    return text + "_Sub" + std::to_string(cutting.maxSubBlock);
}

inline Audio runFilter(MaskFilter& filter, Audio audio, const Cutting& cutting, const Mask* mask, int mode,
                       float depth, const ScanClock& firstClock)
{
    const auto length = static_cast<int>(audio[0].size());
    const auto numChannels = static_cast<int>(audio.size());
    std::vector<float*> pointers(audio.size());
    auto clock = firstClock;

    int start = 0;
    for (size_t b = 0; start < length; ++b)
    {
        const auto hostBlock = std::min(cutting.hostBlocks[b % cutting.hostBlocks.size()], length - start);
        if (hostBlock == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                pointers[static_cast<size_t>(c)] = audio[static_cast<size_t>(c)].data() + start;
            filter.process(pointers.data(), numChannels, 0, mask, mode, depth, clock, 0);
        }
        for (int offset = 0; offset < hostBlock;)
        {
            const auto sub = std::min(cutting.maxSubBlock, hostBlock - offset);
            for (int c = 0; c < numChannels; ++c)
                pointers[static_cast<size_t>(c)] = audio[static_cast<size_t>(c)].data() + start + offset;
            filter.process(pointers.data(), numChannels, sub, mask, mode, depth, clock, offset);
            offset += sub;
        }
        if (clock.synced)
            clock.ppq += static_cast<double>(hostBlock) * clock.beatsPerSample;
        else
            clock.phase = ScanClock::advancePhase(clock.phase, hostBlock, clock.rateHz, clock.sampleRate);
        start += hostBlock;
    }
    return audio;
}

// Every channel from sample `from` on.
inline Audio tailOf(const Audio& audio, int from)
{
    Audio tail;
    for (const auto& channel : audio)
        tail.emplace_back(channel.begin() + from, channel.end());
    return tail;
}

// Plays the input through a prepared filter in two parts cut at `switchAt`: the first with `first`, the
// second with `second`, after `between` has run (it may rewrite either mask). Returns the second part's
// output, host blocks of 1024.
inline Audio runSwitched(MaskFilter& filter, const Audio& input, int switchAt, const Mask* first,
                         const Mask* second, int mode, const ScanClock& clock,
                         const std::function<void()>& between = {})
{
    Audio before = input;
    for (auto& channel : before)
        channel.resize(static_cast<size_t>(switchAt));
    runFilter(filter, before, {{1024}}, first, mode, 1.0f, clock);
    if (between)
        between();
    auto laterClock = clock;
    laterClock.phase = ScanClock::advancePhase(clock.phase, switchAt, clock.rateHz, clock.sampleRate);
    return runFilter(filter, tailOf(input, switchAt), {{1024}}, second, mode, 1.0f, laterClock);
}

inline Audio runFresh(double sampleRate, const Audio& input, const Mask* mask, int mode, float depth,
                      const ScanClock& clock, const Cutting& cutting = {{1024}, 1024})
{
    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(sampleRate);
    return runFilter(*filter, input, cutting, mask, mode, depth, clock);
}

// Largest |output[t] - gain * input[t - delay]| over the whole stream (the input is silent before 0).
inline float maxDelayedError(const std::vector<float>& output, const std::vector<float>& input, float gain)
{
    float worst = 0.0f;
    for (size_t t = 0; t < output.size(); ++t)
    {
        const auto expected = t >= static_cast<size_t>(delay) ? gain * input[t - delay] : 0.0f;
        worst = std::max(worst, std::abs(output[t] - expected));
    }
    return worst;
}

inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float worst = 0.0f;
    for (size_t t = from; t < a.size(); ++t)
        worst = std::max(worst, std::abs(a[t] - b[t]));
    return worst;
}

inline double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t t = from; t < to; ++t)
        sum += static_cast<double>(samples[t]) * static_cast<double>(samples[t]);
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Level of the steady-state output relative to the input it came from, in dB.
inline double gainDb(const std::vector<float>& output, const std::vector<float>& input)
{
    const auto from = static_cast<size_t>(2 * delay);
    return 20.0 *
           std::log10(rms(output, from, output.size()) / rms(input, from - delay, input.size() - delay));
}

inline constexpr float roundTripTolerance =
    2.0e-6f; // the float FFT round trip at these levels stays near 2e-7
} // namespace MaskFilterFixtures
