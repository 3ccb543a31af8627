#include "dsp/MaskFilter.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using namespace MaskFilterFixtures;

namespace
{
using ImageEngine::Mask;

// ---------------------------------------------------------------------------------------------------------
// Which part of the mask is read

TEST(MaskFilterTest, ChannelZeroReadsLeftAndChannelOneReadsRight)
{
    struct Case
    {
        int numChannels;
        float left, right;
        std::vector<float> expectedGains;
    };
    const Case cases[] = {
        {1, 1.0f, 0.0f, {1.0f}},       {1, 0.0f, 1.0f, {0.0f}},        {2, 1.0f, 0.0f, {1.0f, 0.0f}},
        {2, 0.0f, 1.0f, {0.0f, 1.0f}}, {2, 0.5f, 1.0f, {0.25f, 1.0f}},
    };
    const int length = 4 * delay;
    for (const auto& c : cases)
    {
        const auto mask = makeMask(3, 5, [&c](int plane, int, int) { return plane == 0 ? c.left : c.right; });
        Audio input;
        for (int ch = 0; ch < c.numChannels; ++ch)
            input.push_back(noise(length, static_cast<uint32_t>(20 + ch)));
        const auto output = runFresh(44100.0, input, &mask, gate, 1.0f, pinnedClock(0.3f, 44100.0));
        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_LE(maxDelayedError(output[static_cast<size_t>(ch)], input[static_cast<size_t>(ch)],
                                      c.expectedGains[static_cast<size_t>(ch)]),
                      roundTripTolerance)
                << c.numChannels << " channel(s), left " << c.left << " right " << c.right << ", channel "
                << ch;
    }
}

TEST(MaskFilterTest, ScanPositionSelectsAndBlendsColumns)
{
    // Five columns, each uniform over its rows, so the filter is a plain gain of the column value squared.
    const float columnValues[] = {0.9f, 0.1f, 0.3f, 0.2f, 0.6f};
    const auto mask = makeMask(5, 7, [&columnValues](int, int c, int) { return columnValues[c]; });

    ScanClock synced;
    synced.synced = true;
    synced.lengthBeats = 8.0;
    synced.beatsPerSample = 0.0;
    synced.ppq = 8.0 * 0.5 + 16.0; // two cycles on, halfway through

    struct Case
    {
        const char* name;
        ScanClock clock;
        float value;
    };
    const Case cases[] = {
        {"position 0 reads the first column", pinnedClock(0.0f), 0.9f},
        {"position 1 reads the last column", pinnedClock(1.0f), 0.6f},
        {"position 0.5 reads the middle column", pinnedClock(0.5f), 0.3f},
        {"position 0.125 blends columns 0 and 1", pinnedClock(0.125f), 0.5f},
        {"position 0.875 blends columns 3 and 4", pinnedClock(0.875f), 0.4f},
        {"synced, half a cycle in", synced, 0.3f},
    };
    const int length = 4 * delay;
    const Audio input = stereoNoise(length);
    for (const auto& c : cases)
    {
        const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, c.clock, {{500}});
        const auto gain = c.value * c.value;
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_LE(maxDelayedError(output[ch], input[ch], gain), roundTripTolerance) << c.name;
    }
}

TEST(MaskFilterTest, MasksThatCannotBeReadLeaveTheSignalAlone)
{
    auto oneColumn = makeMask(1, 120, [](int, int, int) { return 0.0f; });
    auto noRows = makeMask(4, 1, [](int, int, int) { return 0.0f; });
    noRows.rows = 0;
    auto shortPlanes = makeMask(4, 8, [](int, int, int) { return 0.0f; });
    shortPlanes.right.resize(10);

    struct Case
    {
        const char* name;
        const Mask* mask;
    };
    const Case cases[] = {
        {"no mask", nullptr},
        {"one column", &oneColumn},
        {"no rows", &noRows},
        {"planes shorter than columns x rows", &shortPlanes},
    };
    const int length = 4 * delay;
    const auto input = stereoNoise(length);
    for (const auto& c : cases)
        for (int mode : {gate, eq})
        {
            const auto output = runFresh(48000.0, input, c.mask, mode, 1.0f, pinnedClock(0.7f), {{600}});
            for (size_t ch = 0; ch < 2; ++ch)
                EXPECT_LE(maxDelayedError(output[ch], input[ch], 1.0f), roundTripTolerance)
                    << c.name << ", mode " << mode;
        }
}

TEST(MaskFilterTest, OneRowMaskAppliesToEveryBin)
{
    const auto mask = makeMask(2, 1, [](int plane, int, int) { return plane == 0 ? 0.5f : 0.8f; });
    const int length = 4 * delay;
    const auto input = stereoNoise(length);
    const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, pinnedClock(0.6f), {{256}});
    EXPECT_LE(maxDelayedError(output[0], input[0], 0.25f), roundTripTolerance);
    EXPECT_LE(maxDelayedError(output[1], input[1], 0.64f), roundTripTolerance);
}

TEST(MaskFilterTest, BinPositionsRunLogarithmicallyFrom30HzToTheTopEdge)
{
    struct Case
    {
        double sampleRate;
        int lastBinAtBottom; // highest bin at or below 30 Hz
        int firstBinAtTop;   // lowest bin at or above min(0.49 * rate, 18 kHz)
    };
    // 30 Hz and the top edge expressed in bins of rate / 2048.
    const Case cases[] = {
        {48000.0, 1, 768},  // 23.4 Hz per bin; 18000 Hz is bin 768 exactly
        {44100.0, 1, 836},  // 18000 Hz is bin 835.9
        {32000.0, 1, 1004}, // top edge 15680 Hz is bin 1003.5
        {22050.0, 2, 1004}, // top edge 10804.5 Hz is bin 1003.5
        {96000.0, 0, 384},  // 46.9 Hz per bin
    };
    for (const auto& c : cases)
    {
        MaskFilter filter;
        filter.prepare(c.sampleRate);
        const auto fMax = std::min(0.49 * c.sampleRate, 18000.0);
        float previous = 0.0f;
        for (int k = 0; k < (MaskFilter::standardSize / 2 + 1); ++k)
        {
            const auto position = filter.binPosition(k);
            const auto hz = k * c.sampleRate / 2048.0;
            if (k <= c.lastBinAtBottom)
                EXPECT_EQ(position, 0.0f) << c.sampleRate << " Hz, bin " << k;
            else if (k >= c.firstBinAtTop)
                EXPECT_EQ(position, 1.0f) << c.sampleRate << " Hz, bin " << k;
            else
            {
                EXPECT_GT(position, 0.0f) << c.sampleRate << " Hz, bin " << k;
                EXPECT_LT(position, 1.0f) << c.sampleRate << " Hz, bin " << k;
                EXPECT_NEAR(position, std::log(hz / 30.0) / std::log(fMax / 30.0), 1.0e-6);
            }
            EXPECT_GE(position, previous);
            previous = position;
        }
    }
}

TEST(MaskFilterTest, AboveTheTopEdgeEveryBinReadsTheTopRow)
{
    // Only the top row is open (Gate, full depth): a tone above the top edge passes whole, one well below it
    // is removed. Rows just under the top are closed, so a wrong edge would show.
    struct Case
    {
        double sampleRate, toneHz;
        bool passes;
    };
    const Case cases[] = {
        {48000.0, 20000.0, true},
        {44100.0, 19500.0, true},
        {32000.0, 15900.0, true},
        {48000.0, 4000.0, false},
    };
    const auto mask = makeMask(2, 120, [](int, int, int r) { return r == 119 ? 1.0f : 0.0f; });
    const int length = 6 * delay;
    for (const auto& c : cases)
    {
        const Audio input = {sine(length, c.toneHz, c.sampleRate)};
        const auto output = runFresh(c.sampleRate, input, &mask, gate, 1.0f, pinnedClock(0.5f, c.sampleRate));
        const auto level = gainDb(output[0], input[0]);
        if (c.passes)
            EXPECT_NEAR(level, 0.0, 0.01) << c.toneHz << " Hz at " << c.sampleRate;
        else
            EXPECT_LT(level, -100.0) << c.toneHz << " Hz at " << c.sampleRate;
    }
}

TEST(MaskFilterTest, AMaskWithOtherRowsOrRateIsReadWithItsOwnAxis)
{
    // Row taps are cached per row count and rate: switching either must give what a fresh filter gives.
    const auto mask120 = pictureMask();
    const auto mask37 =
        makeMask(160, 37,
                 [](int plane, int c, int r)
                 { return hashToUnit(static_cast<uint32_t>(99991 + (plane * 160 + c) * 37 + r)); });
    const int length = 5 * delay;
    const auto input = stereoNoise(length);
    const auto clock = movingClock(1.5, 32000.0);

    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(48000.0);
    runFilter(*filter, input, {{1024}}, &mask120, eq, 1.0f, clock);
    filter->prepare(32000.0);
    const auto rePrepared = runFilter(*filter, input, {{1024}}, &mask120, eq, 1.0f, clock);
    const auto fresh = runFresh(32000.0, input, &mask120, eq, 1.0f, clock);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_LE(maxDifference(rePrepared[ch], fresh[ch]), 1.0e-6f);

    // Mid-stream switch of row count: once every frame in the overlap was made with the new mask, the output
    // matches a filter that had the new mask all along.
    const int switchAt = 2 * delay;
    auto switching = std::make_unique<MaskFilter>();
    switching->prepare(32000.0);
    const auto afterSwitch = runSwitched(*switching, input, switchAt, &mask120, &mask37, gate, clock);
    const auto allAlong = tailOf(runFresh(32000.0, input, &mask37, gate, 1.0f, clock), switchAt);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto& tail = allAlong[ch];
        EXPECT_LE(maxDifference(afterSwitch[ch], tail, delay), 1.0e-6f);
        EXPECT_GT(maxDifference(afterSwitch[ch], tail), 1.0e-3f); // the old mask still shaped the overlap
    }
}
} // namespace
