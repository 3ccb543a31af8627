/*
 * Tests the mask gain laws on their own, then the whole filter: delay, independence from block
 * sizes, channel handling, mask lookup and agreement with a direct double-precision model. The
 * helpers build repeatable signals, masks and clocks; runFresh prepares a new filter and runFilter
 * feeds it the stream as a host would, carrying the clock from one host block to the next. Results
 * are then compared with the input shifted by the filter's latency, with another run, or with the
 * model. A clock that stands still isolates gain and lookup, while a moving one makes errors in
 * frame timing visible.
 */
#include "dsp/MaskFilter.h"
#include "dsp/MaskGain.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TestMath::pi;
using Audio = std::vector<std::vector<float>>;
using ImageEngine::Mask;

// Mode 0 selects Gate; any other number behaves as EQ, which AnyModeButZeroIsEq checks.
constexpr int gate = 0;
constexpr int eq = 1;
constexpr int delay = MaskFilter::latency;

// Mixes an integer into a repeatable value from 0 to 1, both ends included. The final shift leaves
// 24 bits, which a float holds exactly, and 16777215 is the largest such number. Input 0 gives 0,
// since neither the shifts nor the multiplications change it. Unsigned overflow wraps by
// definition, so results match on every platform.
float hashToUnit(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x >> 8) / 16777215.0f;
}

std::vector<float> noise(int length, uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * (2.0f * hashToUnit(seed * 7919U + static_cast<uint32_t>(i)) - 1.0f);
    return samples;
}

// The phase is computed afresh from the index in double precision, so no error builds up over a
// long signal.
std::vector<float> sine(int length, double hz, double sampleRate, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * pi * hz * static_cast<double>(i) / sampleRate));
    return samples;
}

// The two seeds differ so that swapped or mixed channels show up as errors.
Audio stereoNoise(int length)
{
    return {noise(length, 1), noise(length, 2)};
}

// value(plane, column, row) with plane 0 = left, 1 = right.
Mask makeMask(int columns, int rows, const std::function<float(int, int, int)>& value)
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
            // Cells are stored column by column: with 7 rows, column 2, row 3 is at index 2 * 7 +
            // 3 = 17.
            const auto index = static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r);
            mask.left[index] = value(0, c, r);
            mask.right[index] = value(1, c, r);
        }
    return mask;
}

// Two columns are the least the filter will read; a mask with one column is ignored, as
// MasksThatCannotBeReadLeaveTheSignalAlone shows.
Mask uniformMask(float value)
{
    return makeMask(2, 4, [value](int, int, int) { return value; });
}

// A mask in which neighbouring cells are unrelated, so reading the wrong row, column or plane
// changes the gain. The right plane continues the numbering after the left one's 160 * 120 = 19200
// cells, so the planes differ as well.
Mask pictureMask()
{
    return makeMask(160, 120,
                    [](int plane, int c, int r)
                    { return hashToUnit(static_cast<uint32_t>((plane * 160 + c) * 120 + r)); });
}

// A clock that answers the same position for every sample of every block.
ScanClock pinnedClock(float position, double sampleRate = 48000.0)
{
    ScanClock clock;
    clock.synced = false;
    // At a rate of zero, neither the offset within a block nor the advance between blocks moves
    // the position.
    clock.rateHz = 0.0;
    clock.sampleRate = sampleRate;
    // A forward phase of 1 would wrap round to 0 and read the first column, so the far end is
    // reached by running in reverse from phase 0.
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

// Starts at phase 0.3, away from both ends of the cycle. The sample rate must match the one given
// to the filter wherever the scan speed is to be true.
ScanClock movingClock(double rateHz, double sampleRate, int32_t direction = ScanClock::forward)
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
    // Must hold at least one positive entry, or runFilter would never get to the end of the
    // stream. Zeros among the entries are allowed and stand for empty host blocks.
    std::vector<int> hostBlocks;
    // Must be positive, since it sets how far each sub-block moves the offset forward.
    int maxSubBlock = 1024;
};

// Test name, e.g. "Blocks_7_1024_300_Sub1024".
std::string describe(const Cutting& cutting)
{
    std::string text = "Blocks";
    for (auto size : cutting.hostBlocks)
        text += "_" + std::to_string(size);
    return text + "_Sub" + std::to_string(cutting.maxSubBlock);
}

// Filters a copy of the audio in place and returns it. The filter keeps its state from one call to
// the next, so a stream can be continued by calling again, but the advanced clock is not handed
// back and the caller has to work out its next start. At least one channel is needed, and all must
// be as long as the first.
Audio runFilter(MaskFilter& filter, Audio audio, const Cutting& cutting, const Mask* mask, int mode,
                float depth, const ScanClock& firstClock)
{
    const auto length = static_cast<int>(audio[0].size());
    const auto numChannels = static_cast<int>(audio.size());
    std::vector<float*> pointers(audio.size());
    auto clock = firstClock;

    int start = 0;
    for (size_t b = 0; start < length; ++b)
    {
        // The last host block is cut to what is left of the stream. The block list starts over
        // when it runs out.
        const auto hostBlock = std::min(cutting.hostBlocks[b % cutting.hostBlocks.size()], length - start);
        // An empty host block still reaches the filter as a call with zero samples, which must
        // leave the stream unchanged. The sub-block loop below would skip it.
        if (hostBlock == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                pointers[static_cast<size_t>(c)] = audio[static_cast<size_t>(c)].data() + start;
            filter.process(pointers.data(), numChannels, 0, mask, mode, depth, clock, 0);
        }
        // Sub-blocks of one host block share the same clock and differ only in offset. A host
        // block of 2500 with a limit of 1024 gives sizes 1024, 1024 and 452 at offsets 0, 1024 and
        // 2048.
        for (int offset = 0; offset < hostBlock;)
        {
            const auto sub = std::min(cutting.maxSubBlock, hostBlock - offset);
            for (int c = 0; c < numChannels; ++c)
                pointers[static_cast<size_t>(c)] = audio[static_cast<size_t>(c)].data() + start + offset;
            filter.process(pointers.data(), numChannels, sub, mask, mode, depth, clock, offset);
            offset += sub;
        }
        // The clock moves once per host block, after its last sub-block; moving it earlier would
        // count the offsets twice. A synced clock advances in beats, a free one in phase.
        if (clock.synced)
            clock.ppq += static_cast<double>(hostBlock) * clock.beatsPerSample;
        else
            clock.phase = ScanClock::advancePhase(clock.phase, hostBlock, clock.rateHz, clock.sampleRate);
        start += hostBlock;
    }
    return audio;
}

// Uses a newly prepared filter, so nothing from an earlier run can affect the result. The input is
// copied into runFilter and stays available for comparison.
Audio runFresh(double sampleRate, const Audio& input, const Mask* mask, int mode, float depth,
               const ScanClock& clock, const Cutting& cutting = {{1024}, 1024})
{
    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(sampleRate);
    return runFilter(*filter, input, cutting, mask, mode, depth, clock);
}

// Largest |output[t] - gain * input[t - delay]| over the whole stream (the input is silent before 0).
float maxDelayedError(const std::vector<float>& output, const std::vector<float>& input, float gain)
{
    float worst = 0.0f;
    for (size_t t = 0; t < output.size(); ++t)
    {
        const auto expected = t >= static_cast<size_t>(delay) ? gain * input[t - delay] : 0.0f;
        worst = std::max(worst, std::abs(output[t] - expected));
    }
    return worst;
}

// The length of a decides how far the comparison runs, so b must be at least as long. If from lies
// at or past the end, the result is 0 and a bound on it proves nothing.
float maxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float worst = 0.0f;
    for (size_t t = from; t < a.size(); ++t)
        worst = std::max(worst, std::abs(a[t] - b[t]));
    return worst;
}

// Takes the half-open range from..to, which must not be empty, because the sum is divided by its
// length. Summing in double keeps small squares from being lost in a long signal.
double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t t = from; t < to; ++t)
        sum += static_cast<double>(samples[t]) * static_cast<double>(samples[t]);
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Level of the steady-state output relative to the input it came from, in dB.
double gainDb(const std::vector<float>& output, const std::vector<float>& input)
{
    // Skips the start-up, then compares the output with the input from one delay earlier, so both
    // ranges cover the same part of the signal. Signals must be longer than 2 * delay. Silent
    // output gives minus infinity, which still satisfies an upper bound.
    const auto from = static_cast<size_t>(2 * delay);
    return 20.0 *
           std::log10(rms(output, from, output.size()) / rms(input, from - delay, input.size() - delay));
}

constexpr float roundTripTolerance = 2.0e-6f; // the float FFT round trip at these levels stays near 2e-7

// ---------------------------------------------------------------------------------------------------------
// Gain laws

TEST(MaskGainTest, GateFollowsTheSquaredValueScaledByDepth)
{
    struct Case
    {
        float value, depth, expected;
    };
    // The expected gain is 1 + depth * (value^2 - 1). For value 0.5 at depth 0.5 that is 1 + 0.5 *
    // (0.25 - 1) = 0.625, and for value 0 at depth 0.25 it is 0.75.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},   {1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.25f}, {0.5f, 0.5f, 0.625f},
        {0.0f, 0.25f, 0.75f}, {0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(MaskGain::gate(c.value, c.depth), c.expected) << c.value << " depth " << c.depth;
        // The mode dispatcher must lead to the same law as the direct call.
        EXPECT_FLOAT_EQ(MaskGain::forMode(gate, c.value, c.depth), c.expected);
    }
}

TEST(MaskGainTest, EqSpansPlusMinus24DbAtFullDepth)
{
    struct Case
    {
        float value, depth, expectedDb;
    };
    // The middle value 0.5 means no change, and depth scales the distance from it: 0.75 at depth
    // 0.5 gives 0.25 * 48 * 0.5 = 6 dB.
    const Case cases[] = {
        {0.0f, 1.0f, -24.0f}, {0.5f, 1.0f, 0.0f},   {1.0f, 1.0f, 24.0f}, {0.25f, 1.0f, -12.0f},
        {0.75f, 0.5f, 6.0f},  {0.0f, 0.5f, -12.0f}, {1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const auto expected = std::pow(10.0, c.expectedDb / 20.0);
        // The tolerance is relative, since the gains range from about 0.063 to 15.85 and a fixed
        // one would be far looser for the small ones.
        EXPECT_NEAR(MaskGain::eq(c.value, c.depth), expected, 1.0e-6 * expected)
            << c.value << " depth " << c.depth;
        EXPECT_NEAR(20.0 * std::log10(MaskGain::eq(c.value, c.depth)), c.expectedDb, 1.0e-5);
    }
}

TEST(MaskGainTest, EqStaysWithinFloatRoundingOfThePowerOfTen)
{
    // The law is 10^(dB / 20) with dB = (v - 0.5) * 2 * 24 * depth; compare against it in double precision
    // over every 8-bit picture value, a fine sweep and the depths in between.
    std::vector<float> values;
    for (int k = 0; k <= 255; ++k)
        values.push_back(static_cast<float>(k) / 255.0f);
    for (int k = 0; k <= 4096; ++k)
        values.push_back(static_cast<float>(k) / 4096.0f);

    double worstUlps = 0.0;
    for (auto depth : {0.0f, 0.01f, 0.1f, 0.33f, 0.5f, 0.77f, 0.9f, 1.0f})
        for (auto value : values)
        {
            const auto db = (static_cast<double>(value) - 0.5) * 2.0 * 24.0 * static_cast<double>(depth);
            const auto exact = std::pow(10.0, db / 20.0);
            const auto got = static_cast<double>(MaskGain::eq(value, depth));
            // Distance between neighbouring floats at the size of the exact result: for 15.85 the
            // exponent is 3, giving 2^-20, and for 0.063 it is -4, giving 2^-27. Dividing by it
            // makes errors comparable across the whole range.
            const auto ulp = std::ldexp(1.0, std::ilogb(exact) - 23);
            worstUlps = std::max(worstUlps, std::abs(got - exact) / ulp);
        }
    EXPECT_LE(worstUlps, 5.0);
}

TEST(MaskGainTest, DepthZeroIsExactlyUnityInBothModes)
{
    // Exact equality is intended: at depth 0 the mask must not alter the signal even by rounding.
    for (int k = 0; k <= 255; ++k)
    {
        const auto value = static_cast<float>(k) / 255.0f;
        EXPECT_EQ(MaskGain::gate(value, 0.0f), 1.0f);
        EXPECT_EQ(MaskGain::eq(value, 0.0f), 1.0f);
    }
    // The middle value is 0 dB at full depth too, and must likewise give exactly 1.
    EXPECT_EQ(MaskGain::eq(0.5f, 1.0f), 1.0f);
}

TEST(MaskGainTest, AnyModeButZeroIsEq)
{
    // Values 0.2 and 0.8 keep the laws apart, at about 0.232 for Gate and 0.265 for EQ, so a mode
    // sent to the wrong law is noticed.
    for (int mode : {1, 2, 7, -1})
        EXPECT_EQ(MaskGain::forMode(mode, 0.2f, 0.8f), MaskGain::eq(0.2f, 0.8f)) << mode;
    EXPECT_EQ(MaskGain::forMode(0, 0.2f, 0.8f), MaskGain::gate(0.2f, 0.8f));
}

TEST(MaskGainTest, BlockFillMatchesThePerValueLawExactly)
{
    // The editor's curve uses the per-value form, the filter the block form: they must agree bit for bit.
    std::vector<float> values(1025);
    // The odd count of 1025 leaves a single value over for a fill that works in groups of 4 or 8.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = hashToUnit(static_cast<uint32_t>(i));
    // The ends and the middle are set by hand, because the hash cannot be relied on to hit 0.5 or
    // 1 exactly.
    values[0] = 0.0f;
    values[1] = 0.5f;
    values[2] = 1.0f;

    std::vector<float> gains(values.size());
    for (int mode : {gate, eq})
        for (auto depth : {0.0f, 0.35f, 1.0f})
        {
            MaskGain::fill(mode, depth, values.data(), gains.data(), static_cast<int>(values.size()));
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(gains[i], MaskGain::forMode(mode, values[i], depth))
                    << "mode " << mode << " depth " << depth << " value " << values[i];
        }
}

// ---------------------------------------------------------------------------------------------------------
// Delay and frame timing

class MaskFilterCuttingTest : public ::testing::TestWithParam<Cutting>
{
};

TEST_P(MaskFilterCuttingTest, WithoutMaskTheOutputIsTheInputDelayedBy2048)
{
    // The extra 777 samples make the stream end between two frames.
    const int length = 4 * delay + 777;
    const Audio input = {noise(length, 3), noise(length, 4)};
    const auto output = runFresh(48000.0, input, nullptr, gate, 1.0f, pinnedClock(0.5f), GetParam());

    for (size_t c = 0; c < input.size(); ++c)
        EXPECT_LE(maxDelayedError(output[c], input[c], 1.0f), roundTripTolerance) << "channel " << c;
}

TEST_P(MaskFilterCuttingTest, FramesFallOnTheSameSamplesHoweverTheStreamIsCut)
{
    const int length = 6 * delay + 300;
    const auto input = stereoNoise(length);
    const auto mask = pictureMask();

    for (int mode : {gate, eq})
    {
        // The moving scan exposes a shifted frame: at 3 Hz a cycle lasts 16000 samples, so a shift
        // of 512 samples moves the reading point by about 5 of the 160 columns.
        const auto clock = movingClock(3.0, 48000.0);
        const auto reference = runFresh(48000.0, input, &mask, mode, 0.8f, clock, {{1024}, 1024});
        const auto cut = runFresh(48000.0, input, &mask, mode, 0.8f, clock, GetParam());
        // The bound is wider than the round-trip tolerance because the runs add up their phase in
        // different steps: one-sample host blocks advance the clock thousands of times, the
        // reference only 13 times.
        for (size_t c = 0; c < input.size(); ++c)
            EXPECT_LE(maxDifference(cut[c], reference[c]), 1.0e-5f) << "mode " << mode << " channel " << c;
    }
}

// Sizes 511, 512 and 513 lie just around the frame spacing, single samples and mixed lists move
// the cuts through the frame, and the zeros add empty calls. The last three cases exceed the
// sub-block limit, so the offset within the host block matters.
INSTANTIATE_TEST_SUITE_P(BlockSizes, MaskFilterCuttingTest,
                         ::testing::Values(Cutting{{1}}, Cutting{{64}}, Cutting{{511}}, Cutting{{512}},
                                           Cutting{{513}}, Cutting{{1000}}, Cutting{{1024}},
                                           Cutting{{7, 1024, 300, 513}}, Cutting{{512, 1, 511, 1024, 2}},
                                           Cutting{{0, 700, 0, 129}}, Cutting{{2500}, 1024},
                                           Cutting{{4096, 333}, 1000}, Cutting{{3000}, 96}),
                         [](const auto& param) { return describe(param.param); });

TEST(MaskFilterTest, FirstOutputsAreSilentAndPrepareRestartsTheStream)
{
    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(48000.0);
    const auto mask = uniformMask(0.8f);
    const Cutting cutting{{300}};

    // Leave the rings full of signal, then prepare again: what comes out must start from silence.
    runFilter(*filter, stereoNoise(3000), cutting, &mask, eq, 1.0f, pinnedClock(0.0f));
    // The same filter object is prepared again on purpose: a new one would start silent anyway and
    // could not show that prepare clears old audio.
    filter->prepare(48000.0);

    const int length = 3 * delay;
    const Audio input = {noise(length, 8), noise(length, 9)};
    // Runs without a mask, so the expected output is simply the delayed input and any remainder of
    // the earlier stream stands out.
    const auto output = runFilter(*filter, input, cutting, nullptr, eq, 1.0f, pinnedClock(0.0f));
    for (size_t c = 0; c < input.size(); ++c)
    {
        const auto head = std::vector<float>(output[c].begin(), output[c].begin() + delay);
        EXPECT_LE(*std::max_element(head.begin(), head.end(),
                                    [](float a, float b) { return std::abs(a) < std::abs(b); }),
                  roundTripTolerance);
        EXPECT_LE(maxDelayedError(output[c], input[c], 1.0f), roundTripTolerance);
    }
}

TEST(MaskFilterTest, ChannelsBeyondTheSecondAreNotTouched)
{
    const int length = 3 * delay;
    const Audio input = {noise(length, 1), noise(length, 2), noise(length, 3), noise(length, 4)};
    const auto mask = uniformMask(0.5f);
    const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, pinnedClock(0.0f), {{777}});

    EXPECT_LE(maxDelayedError(output[0], input[0], 0.25f), roundTripTolerance);
    EXPECT_LE(maxDelayedError(output[1], input[1], 0.25f), roundTripTolerance);
    // All four channels are passed in, yet the last two must come back bit for bit and without
    // delay.
    EXPECT_EQ(output[2], input[2]);
    EXPECT_EQ(output[3], input[3]);
}

// ---------------------------------------------------------------------------------------------------------
// Gains through the whole filter

struct LawCase
{
    // Gate or EQ, using the constants at the top.
    int mode;
    float value, depth;
    double expectedDb; // from the laws: Gate v^2 blend, EQ +-24 dB
};

class MaskFilterLawTest : public ::testing::TestWithParam<LawCase>
{
};

// Feeds two sines of different pitch and level through a mask with one value everywhere. Every bin
// then gets the same gain, so the filter must act as a delay with a volume change.
TEST_P(MaskFilterLawTest, UniformMaskScalesASineByTheLaw)
{
    const auto& p = GetParam();
    const int length = 6 * delay;
    const Audio input = {sine(length, 1000.0, 48000.0), sine(length, 3100.0, 48000.0, 0.3f)};
    const auto mask = uniformMask(p.value);
    const auto output = runFresh(48000.0, input, &mask, p.mode, p.depth, pinnedClock(0.4f));

    const auto gain = static_cast<float>(std::pow(10.0, p.expectedDb / 20.0));
    for (size_t c = 0; c < input.size(); ++c)
    {
        // The bound scales with a boost, to about 3.2e-5 at +24 dB, but stays at its unity value
        // for cuts.
        EXPECT_LE(maxDelayedError(output[c], input[c], gain), roundTripTolerance * std::max(1.0f, gain))
            << "channel " << c;
        // The level is checked as well because for a strong cut it is the stricter test in
        // relative terms: 0.01 dB is about 0.12 percent of the gain.
        EXPECT_NEAR(gainDb(output[c], input[c]), p.expectedDb, 0.01) << "channel " << c;
    }
}

// Lets Gate rows be written as plain gains: db(0.25) is about -12.04 and db(0.625) about -4.08.
// The gain must be positive, so the full removal case cannot be a row of this table.
double db(double gain)
{
    return 20.0 * std::log10(gain);
}

INSTANTIATE_TEST_SUITE_P(Laws, MaskFilterLawTest,
                         ::testing::Values(LawCase{gate, 1.0f, 1.0f, 0.0},
                                           LawCase{gate, 0.5f, 1.0f, db(0.25)},
                                           LawCase{gate, 0.5f, 0.5f, db(0.625)},
                                           LawCase{gate, 0.0f, 0.0f, 0.0}, LawCase{gate, 0.7f, 0.0f, 0.0},
                                           LawCase{eq, 0.0f, 1.0f, -24.0}, LawCase{eq, 0.5f, 1.0f, 0.0},
                                           LawCase{eq, 1.0f, 1.0f, 24.0}, LawCase{eq, 0.25f, 0.5f, -6.0},
                                           LawCase{eq, 0.0f, 0.0f, 0.0}, LawCase{eq, 1.0f, 0.0f, 0.0}),
                         [](const auto& param)
                         {
                             const auto& p = param.param;
                             // Rounds to whole percent, because a decimal point is not allowed in
                             // a test name. Value 0.25 at depth 0.5 in EQ becomes
                             // Eq_Value25_Depth50.
                             const auto percent = [](float x)
                             { return std::to_string(std::lround(x * 100.0f)); };
                             return std::string(p.mode == gate ? "Gate" : "Eq") + "_Value" +
                                    percent(p.value) + "_Depth" + percent(p.depth);
                         });

TEST(MaskFilterTest, GateWithBlackAtFullDepthRemovesEverything)
{
    const int length = 5 * delay;
    const Audio input = {sine(length, 440.0, 48000.0, 0.9f), noise(length, 5, 0.9f)};
    const auto mask = uniformMask(0.0f);
    const auto output = runFresh(48000.0, input, &mask, gate, 1.0f, pinnedClock(0.2f));
    // With every bin multiplied by zero, nothing is left to round, so each sample must equal 0
    // exactly, and the first one that does not ends the test.
    for (const auto& channel : output)
        for (auto sample : channel)
            ASSERT_EQ(sample, 0.0f);
}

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
    // Mono reads the left plane alone, whatever the right one holds. In the last case the left
    // value 0.5 gives the gain 0.25 by the Gate law, while the right channel passes unchanged.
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
    // Zero beats per sample holds the synced position still, as pinnedClock does for a free one.
    synced.beatsPerSample = 0.0;
    // This is beat 20; 20 / 8 = 2.5 cycles, and only the fraction 0.5 selects the column.
    synced.ppq = 8.0 * 0.5 + 16.0; // two cycles on, halfway through

    struct Case
    {
        const char* name;
        ScanClock clock;
        float value;
    };
    // With five columns the column position is 4 times the scan position: 0.125 gives 0.5, halfway
    // between 0.9 and 0.1, so the value is 0.5.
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
        // Squaring follows the blend. Between columns 0 and 1 this gives 0.25, whereas blending
        // the squared values would give 0.41.
        const auto gain = c.value * c.value;
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_LE(maxDelayedError(output[ch], input[ch], gain), roundTripTolerance) << c.name;
    }
}

TEST(MaskFilterTest, MasksThatCannotBeReadLeaveTheSignalAlone)
{
    // All cells in these masks are 0, so a filter that did read one would mute the signal in Gate
    // or cut it by 24 dB in EQ. Unchanged output therefore proves that the mask was ignored.
    auto oneColumn = makeMask(1, 120, [](int, int, int) { return 0.0f; });
    auto noRows = makeMask(4, 1, [](int, int, int) { return 0.0f; });
    // Only the row count is cleared; the planes keep their cells, so the count itself has to be
    // checked.
    noRows.rows = 0;
    auto shortPlanes = makeMask(4, 8, [](int, int, int) { return 0.0f; });
    // The mask claims 4 * 8 = 32 cells, but the right plane holds 10. The left plane is complete,
    // yet the mask is rejected for both channels.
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
    // With one row there is no second row to blend with, so each bin must take the value of that
    // row: 0.5 and 0.8 give the gains 0.25 and 0.64.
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
        // Bins up to this one must sit at position 0 exactly, including bin 0, whose frequency of
        // 0 has no logarithm.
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
        // Walks from 0 Hz to half the sample rate. Outside the two edges the position is clamped
        // and compared exactly; between them it must lie strictly inside 0 and 1 and follow the
        // logarithm. At 48 kHz, bin 384 is 9000 Hz and lands at about 0.892.
        for (int k = 0; k < MaskFilter::numBins; ++k)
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
            // The position may stay level but must not fall from one bin to the next.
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
    // The first three tones lie above their top edges of 18000, 18000 and 15680 Hz. The 4000 Hz
    // tone falls near row 91 of 119, deep in the closed part.
    const Case cases[] = {
        {48000.0, 20000.0, true},
        {44100.0, 19500.0, true},
        {32000.0, 15900.0, true},
        {48000.0, 4000.0, false},
    };
    // Blending with the closed row 118 opens the bins gradually, at 48 kHz from about 17.06 kHz up
    // to 18 kHz, where they are fully open.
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
    // The offset 99991 starts beyond the 38400 hash inputs used by pictureMask, so the two masks
    // share no hash input.
    const auto mask37 =
        makeMask(160, 37,
                 [](int plane, int c, int r)
                 { return hashToUnit(static_cast<uint32_t>(99991 + (plane * 160 + c) * 37 + r)); });
    const int length = 5 * delay;
    const auto input = stereoNoise(length);
    const auto clock = movingClock(1.5, 32000.0);

    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(48000.0);
    // The output is dropped; this run only makes the filter read the mask at 48 kHz, so that data
    // cached for that rate exists before the rate changes.
    runFilter(*filter, input, {{1024}}, &mask120, eq, 1.0f, clock);
    filter->prepare(32000.0);
    const auto rePrepared = runFilter(*filter, input, {{1024}}, &mask120, eq, 1.0f, clock);
    const auto fresh = runFresh(32000.0, input, &mask120, eq, 1.0f, clock);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_LE(maxDifference(rePrepared[ch], fresh[ch]), 1.0e-6f);

    // Mid-stream switch of row count: once every frame in the overlap was made with the new mask, the output
    // matches a filter that had the new mask all along.
    const int switchAt = 2 * delay;
    Audio first = input, second = input;
    for (auto& channel : first)
        channel.resize(static_cast<size_t>(switchAt));
    for (auto& channel : second)
        channel.erase(channel.begin(), channel.begin() + switchAt);

    auto switching = std::make_unique<MaskFilter>();
    switching->prepare(32000.0);
    runFilter(*switching, first, {{1024}}, &mask120, gate, 1.0f, clock);
    auto laterClock = clock;
    // runFilter keeps its own advanced clock, so the start of the second part is computed here:
    // 4096 samples at 1.5 Hz and 32 kHz add 0.192, taking the phase from 0.3 to 0.492.
    laterClock.phase = ScanClock::advancePhase(clock.phase, switchAt, clock.rateHz, clock.sampleRate);
    const auto afterSwitch = runFilter(*switching, second, {{1024}}, &mask37, gate, 1.0f, laterClock);
    const auto allAlong = runFresh(32000.0, input, &mask37, gate, 1.0f, clock);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const std::vector<float> tail(allAlong[ch].begin() + switchAt, allAlong[ch].end());
        // The last frame made with the old mask ends at the switch and reaches 2048 samples beyond
        // it, so the comparison starts one delay into the second part.
        EXPECT_LE(maxDifference(afterSwitch[ch], tail, delay), 1.0e-6f);
        EXPECT_GT(maxDifference(afterSwitch[ch], tail), 1.0e-3f); // the old mask still shaped the overlap
    }
}

// ---------------------------------------------------------------------------------------------------------
// Against a direct double-precision model: windowed 2048-point DFT every 512 samples, per-bin bilinear mask
// gain, inverse DFT, windowed overlap-add with 0.5.

class ReferenceStft
{
public:
    // Tabulates one period of cosine and sine, and a window that is the square root of a Hann
    // window. Its use on both sides of the transform multiplies to a Hann window, and four of
    // these, a quarter frame apart, sum to 2. The final factor 0.5 in run makes that 1, so a gain
    // of 1 returns the input unchanged apart from the delay.
    ReferenceStft()
    {
        for (int n = 0; n < size; ++n)
        {
            const auto phase = 2.0 * pi * n / size;
            cosTable[static_cast<size_t>(n)] = std::cos(phase);
            sinTable[static_cast<size_t>(n)] = std::sin(phase);
            window[static_cast<size_t>(n)] = std::sqrt(0.5 - 0.5 * std::cos(phase));
        }
    }

    // Transforms each frame, applies the gain per bin and adds the result to the output. A frame
    // is read from the 2048 samples before end but written from end onwards, which creates the
    // filter's delay. The object itself is not changed, so one instance serves all channels.
    std::vector<double> run(const std::vector<float>& input,
                            const std::vector<double>& positionOfFrameEndingAt,
                            const std::function<double(int bin, double position)>& gain) const
    {
        const auto length = static_cast<int>(input.size());
        std::vector<double> output(input.size(), 0.0);
        std::vector<double> frame(size), re(bins), im(bins);
        // The first frame ends after 512 samples and takes zeros for the 1536 positions before the
        // stream. A remainder shorter than 512 at the end starts no further frame.
        for (int end = hop; end <= length; end += hop)
        {
            const auto start = end - size;
            for (int n = 0; n < size; ++n)
                frame[static_cast<size_t>(n)] =
                    (start + n >= 0 ? input[static_cast<size_t>(start + n)] : 0.0) *
                    window[static_cast<size_t>(n)];

            for (int k = 0; k < bins; ++k)
            {
                double sumRe = 0.0, sumIm = 0.0;
                for (int n = 0; n < size; ++n)
                {
                    // Sine and cosine repeat after 2048 steps, and since the size is a power of
                    // two the mask yields the remainder: 3 * 1000 = 3000 becomes 952.
                    const auto i = static_cast<size_t>((k * n) & (size - 1));
                    sumRe += frame[static_cast<size_t>(n)] * cosTable[i];
                    sumIm -= frame[static_cast<size_t>(n)] * sinTable[i];
                }
                // A frame uses one scan position throughout, that of its last sample. The gain is
                // real and scales both parts alike, so the phase of the bin is kept.
                const auto g = gain(k, positionOfFrameEndingAt[static_cast<size_t>(end - 1)]);
                re[static_cast<size_t>(k)] = sumRe * g;
                im[static_cast<size_t>(k)] = sumIm * g;
            }

            for (int n = 0; n < size && end + n < length; ++n)
            {
                // The lowest and highest bins appear once in the full spectrum, the latter
                // alternating in sign from sample to sample. The others have a mirrored partner,
                // hence the factor 2 in the loop.
                double sum = re[0] + re[bins - 1] * ((n & 1) != 0 ? -1.0 : 1.0);
                for (int k = 1; k < bins - 1; ++k)
                {
                    const auto i = static_cast<size_t>((k * n) & (size - 1));
                    sum += 2.0 * (re[static_cast<size_t>(k)] * cosTable[i] -
                                  im[static_cast<size_t>(k)] * sinTable[i]);
                }
                output[static_cast<size_t>(end + n)] += sum / size * window[static_cast<size_t>(n)] * 0.5;
            }
        }
        return output;
    }

private:
    static constexpr int size = 2048;
    // A quarter of the frame; the factor 0.5 in run holds only for this spacing.
    static constexpr int hop = 512;
    static constexpr int bins = size / 2 + 1;
    std::vector<double> cosTable = std::vector<double>(size);
    std::vector<double> sinTable = std::vector<double>(size);
    std::vector<double> window = std::vector<double>(size);
};

// Independent double-precision version of the mask lookup, with rows spaced logarithmically from
// 30 Hz to the top edge and columns evenly over the scan. Position 0.5 in 160 columns gives 79.5,
// so columns 79 and 80 count equally.
double referenceMaskValue(const std::vector<float>& plane, const Mask& mask, int bin, double position,
                          double sampleRate)
{
    const auto hz = bin * sampleRate / 2048.0;
    const auto fMax = std::min(0.49 * sampleRate, 18000.0);
    const auto rowPosition =
        hz <= 30.0 ? 0.0 : std::clamp(std::log(hz / 30.0) / std::log(fMax / 30.0), 0.0, 1.0);

    const auto x = std::clamp(position, 0.0, 1.0) * (mask.columns - 1);
    const auto c0 = static_cast<int>(x);
    // At position 1 the first column is already the last, so the second index is held there
    // instead of running past the plane. The same goes for the rows.
    const auto c1 = std::min(c0 + 1, mask.columns - 1);
    const auto y = rowPosition * (mask.rows - 1);
    const auto r0 = static_cast<int>(y);
    const auto r1 = std::min(r0 + 1, mask.rows - 1);
    const auto fx = x - c0;
    const auto fy = y - r0;
    const auto at = [&](int c, int r) { return static_cast<double>(mask.at(plane, c, r)); };
    const auto a = at(c0, r0) + (at(c0, r1) - at(c0, r0)) * fy;
    const auto b = at(c1, r0) + (at(c1, r1) - at(c1, r0)) * fy;
    return a + (b - a) * fx;
}

struct ModelCase
{
    double sampleRate;
    int mode;
    float depth;
    // One or two: the test takes the left plane for channel 0 and the right plane for any other.
    int numChannels;
    double scanRateHz;
    int32_t direction;
    Cutting cutting;
};

class MaskFilterModelTest : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(MaskFilterModelTest, MatchesADirectStftOfTheMaskedSignal)
{
    const auto& p = GetParam();
    // Gives 16 complete frames and a remainder of 100 samples. Each model frame takes about two
    // million steps per transform, so the signal is kept short.
    const int length = 2 * delay + 8 * MaskFilter::hopSize + 100;
    const auto mask = pictureMask();
    Audio input;
    for (int c = 0; c < p.numChannels; ++c)
        input.push_back(noise(length, static_cast<uint32_t>(40 + c)));

    const auto clock = movingClock(p.scanRateHz, p.sampleRate, p.direction);
    const auto output = runFresh(p.sampleRate, input, &mask, p.mode, p.depth, clock, p.cutting);

    // The whole stream seen as one host block: the position of the frame ending at sample t.
    std::vector<double> positions(static_cast<size_t>(length));
    // Offsets count from the start of the stream, whereas runFilter restarts them with each host
    // block and advances the phase. A match shows that both ways of counting lead to the same
    // position.
    for (int t = 0; t < length; ++t)
        positions[static_cast<size_t>(t)] = clock.positionAt(t);

    const ReferenceStft reference;
    for (int c = 0; c < p.numChannels; ++c)
    {
        const auto& plane = c == 0 ? mask.left : mask.right;
        const auto gain = [&](int bin, double position)
        {
            const auto v = referenceMaskValue(plane, mask, bin, position, p.sampleRate);
            const auto depth = static_cast<double>(p.depth);
            // Repeats both laws in double precision instead of calling MaskGain, so an error there
            // cannot cancel out. Value 0.5 in Gate at depth 0.6 gives 1 + 0.6 * (0.25 - 1) = 0.55.
            return p.mode == gate ? 1.0 + depth * (v * v - 1.0)
                                  : std::pow(10.0, (v - 0.5) * 2.0 * 24.0 * depth / 20.0);
        };
        const auto expected = reference.run(input[static_cast<size_t>(c)], positions, gain);

        double worst = 0.0, peak = 0.0;
        for (size_t t = 0; t < expected.size(); ++t)
        {
            worst = std::max(worst, std::abs(output[static_cast<size_t>(c)][t] - expected[t]));
            peak = std::max(peak, std::abs(expected[t]));
        }
        // Makes sure there is a real signal to compare, since two silent outputs would agree as
        // well.
        EXPECT_GT(peak, 0.1) << "channel " << c;
        // The bound follows the peak once that exceeds 1, because EQ can boost noise well beyond
        // its input level.
        EXPECT_LE(worst, 2.0e-5 * std::max(1.0, peak)) << "channel " << c;
    }
}

// Covers both modes, all three directions, mono and stereo, and three sample rates, with host
// blocks both below and above the sub-block limit. In the reverse case the phase passes 1 during
// the run, so wrapping is tested too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskFilterModelTest,
    ::testing::Values(ModelCase{48000.0, gate, 1.0f, 2, 4.0, ScanClock::forward, {{1024}}},
                      ModelCase{48000.0, eq, 0.75f, 2, 2.5, ScanClock::pingPong, {{700, 1300}, 512}},
                      ModelCase{32000.0, eq, 1.0f, 1, 3.0, ScanClock::reverse, {{333}}},
                      ModelCase{44100.0, gate, 0.6f, 2, 0.9, ScanClock::forward, {{2500}, 1024}}),
    [](const auto& param)
    {
        const auto& p = param.param;
        return std::string(p.mode == gate ? "Gate" : "Eq") + "_" +
               std::to_string(static_cast<int>(p.sampleRate)) + "Hz_" + std::to_string(p.numChannels) +
               "ch_" + describe(p.cutting);
    });
} // namespace
