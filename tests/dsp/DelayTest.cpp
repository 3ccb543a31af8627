/*
 * Checks the chain's delay stage by sending single impulses through it with the other stages
 * switched off and listing where echoes may appear and how high. The dry signal stays at full
 * height and the echo is added to it, scaled by the mix. Buffers go through in slices, with the
 * chain keeping its delay lines between calls, so a test can change settings or channel count part
 * of the way and see what the lines still hold. A new chain is prepared for each case.
 */
#include "dsp/PostChain.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using AudioTestHelpers::runInSlices;

// The other stages are turned off explicitly so that their defaults cannot colour the impulse;
// fields not set here keep their defaults.
PostChainParams delayOnly(float timeMs, float feedback, float mix)
{
    PostChainParams p;
    p.driveOn = false;
    p.reverbOn = false;
    p.eqOn = false;
    p.delayOn = true;
    p.delayTimeMs = timeMs;
    p.delayFeedback = feedback;
    p.delayMix = mix;
    return p;
}

juce::AudioBuffer<float> impulse(int channels, int samples, int at = 0, float height = 1.0f)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.setSample(c, at, height);
    return buffer;
}

// Every sample of the channel is zero except those listed.
void expectOnly(const juce::AudioBuffer<float>& buffer, int channel,
                const std::vector<std::pair<int, float>>& taps, float tolerance = 0.0f)
{
    // Indices in taps must lie inside the buffer. With the default tolerance of 0 the match has to
    // be exact, including silence between the echoes.
    std::vector<float> expected(static_cast<size_t>(buffer.getNumSamples()), 0.0f);
    for (const auto& [index, value] : taps)
        expected[static_cast<size_t>(index)] = value;
    int failures = 0;
    // Stops after five mismatches, since a misplaced echo in a buffer of up to 192599 samples
    // could otherwise flood the log.
    for (int i = 0; i < buffer.getNumSamples() && failures < 5; ++i)
        if (std::abs(buffer.getSample(channel, i) - expected[static_cast<size_t>(i)]) > tolerance)
        {
            ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << buffer.getSample(channel, i)
                          << " instead of " << expected[static_cast<size_t>(i)];
            ++failures;
        }
}
} // namespace

TEST(Delay, WholeSampleTimesGiveOneEchoExactlyThatLate)
{
    struct Case
    {
        double fs;
        float timeMs;
        int expectedSamples;
    };
    // Times convert as fs * ms / 1000, so 350 ms at 48 kHz is 16800 samples. The result is held
    // between 1 sample and 4 s less one: 0 and -5 ms both play at 1, and 12 s at 44.1 kHz plays at
    // 4 * 44100 - 1 = 176399.
    const std::vector<Case> cases{
        {48000.0, 1.0f, 48},        {44100.0, 10.0f, 441},     {96000.0, 2.5f, 240},
        {48000.0, 350.0f, 16800},   {44100.0, 1500.0f, 66150}, {48000.0, 0.001f, 1}, // below one sample
        {48000.0, 0.0f, 1},         {48000.0, -5.0f, 1},       {44100.0, 12000.0f, 176399}, // 4 s less one
        {48000.0, 5000.0f, 191999},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE("fs " + std::to_string(k.fs) + " time " + std::to_string(k.timeMs));
        PostChain chain;
        chain.prepare(k.fs);
        // The impulse sits at 3 rather than 0, so the echo is shown to follow the input and not
        // the start of the buffer. The 600 samples beyond the delay leave room to catch stray
        // output.
        auto buffer = impulse(2, k.expectedSamples + 600, 3);
        runInSlices(chain, buffer, delayOnly(k.timeMs, 0.0f, 0.5f));
        for (int c = 0; c < 2; ++c)
            expectOnly(buffer, c, {{3, 1.0f}, {3 + k.expectedSamples, 0.5f}});
    }
}

TEST(Delay, FractionalTimesInterpolateLinearly)
{
    struct Case
    {
        double fs;
        float timeMs;
        int whole;
        float fraction;
    };
    // A fraction splits the echo between two neighbours: 48.375 samples gives 1 - 0.375 = 0.625 at
    // 48 and 0.375 at 49.
    const std::vector<Case> cases{{48000.0, 1.0078125f, 48, 0.375f}, // 48.375 samples
                                  {32000.0, 0.015625f, 0, 0.5f},     // 0.5 samples plays at one
                                  {44100.0, 1.0f, 44, 0.1f}};

    for (const auto& k : cases)
    {
        SCOPED_TRACE("fs " + std::to_string(k.fs) + " time " + std::to_string(k.timeMs));
        PostChain chain;
        chain.prepare(k.fs);
        auto buffer = impulse(1, 200);
        runInSlices(chain, buffer, delayOnly(k.timeMs, 0.0f, 1.0f));
        // A whole part of 0 marks the time below one sample. It is raised to one full sample, so
        // the echo arrives undivided at 1.
        if (k.whole == 0)
            expectOnly(buffer, 0, {{0, 1.0f}, {1, 1.0f}});
        else
            expectOnly(buffer, 0, {{0, 1.0f}, {k.whole, 1.0f - k.fraction}, {k.whole + 1, k.fraction}},
                       1e-5f);
    }
}

TEST(Delay, RepeatsFallByTheFeedbackEachTime)
{
    const int d = 480;
    for (const auto fb : {0.0f, 0.35f, 0.5f, 0.95f})
        for (const auto mix : {0.3f, 1.0f})
        {
            SCOPED_TRACE("feedback " + std::to_string(fb) + " mix " + std::to_string(mix));
            PostChain chain;
            chain.prepare(48000.0);
            auto buffer = impulse(2, 6 * d + 10);
            runInSlices(chain, buffer, delayOnly(10.0f, fb, mix));

            std::vector<std::pair<int, float>> taps{{0, 1.0f}};
            // The first echo has the height of the mix alone, and feedback applies from the second
            // on: mix 0.3 and feedback 0.5 give 0.3, 0.15, 0.075.
            auto echo = mix;
            for (int k = 1; k <= 6; ++k, echo *= fb)
                if (echo != 0.0f)
                    taps.push_back({k * d, echo});
            for (int c = 0; c < 2; ++c)
                expectOnly(buffer, c, taps, 1e-6f);
        }
}

TEST(Delay, ZeroMixPassesTheInputWhileTheLineKeepsFilling)
{
    for (const auto fs : {44100.0, 48000.0})
    {
        SCOPED_TRACE(fs);
        const auto d = static_cast<int>(fs / 100.0); // 10 ms
        PostChain chain;
        chain.prepare(fs);
        auto buffer = impulse(2, 3 * d, 0, 0.8f);
        const auto input = buffer;
        // This part ends at half the delay, before the first echo is due, so the impulse has
        // entered the line but nothing has come out yet.
        runInSlices(chain, buffer, delayOnly(10.0f, 0.5f, 0.0f), 0, d / 2);
        // Compared bit for bit: a mix of zero must leave the samples untouched, not merely close.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(buffer.getReadPointer(c), input.getReadPointer(c), sizeof(float) * (d / 2)),
                      0);

        // Raising the mix plays the echoes that were written while it was zero.
        runInSlices(chain, buffer, delayOnly(10.0f, 0.5f, 1.0f), d / 2, 3 * d);
        // The echo at d has the full 0.8, as the line stores the input without the mix; feedback
        // of 0.5 then gives 0.4 at 2 * d. The next would fall at 3 * d, just past the end.
        for (int c = 0; c < 2; ++c)
            expectOnly(buffer, c, {{0, 0.8f}, {d, 0.8f}, {2 * d, 0.4f}}, 1e-6f);
    }
}

TEST(Delay, ChannelsHaveTheirOwnLines)
{
    PostChain chain;
    chain.prepare(48000.0);
    juce::AudioBuffer<float> buffer(2, 400);
    buffer.clear();
    buffer.setSample(0, 0, 1.0f);
    buffer.setSample(1, 10, -0.5f);
    runInSlices(chain, buffer, delayOnly(2.0f, 0.0f, 1.0f));
    expectOnly(buffer, 0, {{0, 1.0f}, {96, 1.0f}});
    expectOnly(buffer, 1, {{10, -0.5f}, {106, -0.5f}});
}

TEST(Delay, MonoBlocksUseOnlyTheFirstLine)
{
    PostChain chain;
    chain.prepare(48000.0);
    auto mono = impulse(1, 50);
    runInSlices(chain, mono, delayOnly(2.0f, 0.0f, 1.0f));

    juce::AudioBuffer<float> stereo(2, 200);
    stereo.clear();
    runInSlices(chain, stereo, delayOnly(2.0f, 0.0f, 1.0f));
    // Of the 96 samples of delay, 50 passed during the mono block, so the echo comes at 46 of the
    // stereo one. The second channel stays silent because the mono impulse never entered its line.
    expectOnly(stereo, 0, {{96 - 50, 1.0f}});
    expectOnly(stereo, 1, {});
}

TEST(Delay, NewTimeMovesTheReadPointAndKeepsTheContents)
{
    PostChain chain;
    chain.prepare(48000.0);
    auto buffer = impulse(1, 2000);
    // 960 samples for the first 500, then 720: the impulse, still in the line, comes out at 720.
    runInSlices(chain, buffer, delayOnly(20.0f, 0.0f, 1.0f), 0, 500);
    // The switch falls before either echo is due. The exact match at full height shows that the
    // read point jumps to the new time; a glide or crossfade would smear or weaken the echo.
    runInSlices(chain, buffer, delayOnly(15.0f, 0.0f, 1.0f), 500, 2000);
    expectOnly(buffer, 0, {{0, 1.0f}, {720, 1.0f}});
}
