/*
 * Checks PostChain against closed formulas, or bit for bit against a second chain given the same
 * input. Small builders make the settings, and noise and constant make the signals, which mostly
 * pass through runInSlices in place. Each stage carries memory from block to block, so the results
 * depend on what a chain has already processed; a test that needs a clean start builds and
 * prepares a new chain. Several tests pair a chain that has a past with one that has none, or a
 * different one, to show which events touch that memory.
 */
#include "dsp/PostChain.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using AudioTestHelpers::maxAbsDifference;
using AudioTestHelpers::runInSlices;

using AudioTestHelpers::bitwiseEqual;
using AudioTestHelpers::sampleRates;

// Clears just the four switches; the other fields keep their defaults.
PostChainParams allOff()
{
    PostChainParams p;
    p.driveOn = false;
    p.delayOn = false;
    p.reverbOn = false;
    p.eqOn = false;
    return p;
}

PostChainParams driveOnly(float drive, float toneHz, float mix)
{
    auto p = allOff();
    p.driveOn = true;
    p.drive = drive;
    p.driveToneHz = toneHz;
    p.driveMix = mix;
    return p;
}

// Settings that leave audible memory in every stage.
PostChainParams everythingOn()
{
    PostChainParams p;
    p.driveOn = true;
    p.drive = 0.5f;
    p.driveToneHz = 2000.0f;
    p.driveMix = 1.0f;
    p.delayOn = true;
    // 5 ms is 240 samples at 48 kHz, so several feedback echoes fit into a block of 1024 samples.
    p.delayTimeMs = 5.0f;
    p.delayFeedback = 0.5f;
    p.delayMix = 0.5f;
    p.reverbOn = true;
    p.reverbType = ReverbType::plate;
    p.reverbSize = 0.5f;
    p.reverbMix = 0.5f;
    p.eqOn = true;
    p.eqNodes = {EqNodeParams{EqMode::bell, 100.0f, 10.0f, 15.0f},
                 EqNodeParams{EqMode::bell, 1000.0f, 5.0f, 12.0f},
                 EqNodeParams{EqMode::lowPass, 3000.0f, 8.0f, 0.0f}};
    return p;
}

struct Stage
{
    const char* name;
    std::function<void(PostChainParams&, bool)> enable;
};

// The positions matter: StagesRunAsDriveDelayReverbEq picks stages by index, so this list must
// stay in processing order.
const std::vector<Stage> stages{
    {"drive", [](PostChainParams& p, bool on) { p.driveOn = on; }},
    {"delay", [](PostChainParams& p, bool on) { p.delayOn = on; }},
    {"reverb", [](PostChainParams& p, bool on) { p.reverbOn = on; }},
    {"eq", [](PostChainParams& p, bool on) { p.eqOn = on; }},
};

// Starts from everythingOn and changes nothing but switches. With on = false all four stages are
// off while their settings stay put, so a pause differs from playing in the switch alone.
PostChainParams only(const Stage& stage, bool on = true)
{
    auto p = everythingOn();
    for (const auto& s : stages)
        s.enable(p, false);
    stage.enable(p, on);
    return p;
}

// The same seed gives the same samples, which lets tests rebuild or compare signals exactly.
// Values lie in [-level, level).
juce::AudioBuffer<float> noise(int channels, int samples, juce::int64 seed, float level = 0.5f)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> constant(int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
    return buffer;
}

} // namespace

TEST(PostChain, EverythingOffLeavesTheBlockUnchanged)
{
    for (const auto channels : {1, 2, 3})
    {
        PostChain chain;
        chain.prepare(48000.0);
        const auto input = noise(channels, 5000, 1);
        auto buffer = input;
        runInSlices(chain, buffer, allOff());
        EXPECT_TRUE(bitwiseEqual(buffer, input)) << channels;
    }
}

TEST(PostChain, ChannelsBeyondTheSecondAreUntouched)
{
    PostChain chain;
    chain.prepare(48000.0);
    const auto input = noise(4, 3000, 2);
    auto buffer = input;
    runInSlices(chain, buffer, everythingOn());
    for (const auto c : {2, 3})
        EXPECT_EQ(std::memcmp(buffer.getReadPointer(c), input.getReadPointer(c), sizeof(float) * 3000), 0)
            << c;
    // Guards against a pass by doing nothing: the first two channels must carry signal, and since
    // channels 2 and 3 matched above, any difference found below comes from the first two.
    EXPECT_GT(buffer.getMagnitude(0, 0, 3000), 0.0f);
    EXPECT_FALSE(bitwiseEqual(buffer, input));
}

TEST(PostChain, ZeroLengthAndChannelFreeBlocksAreHarmless)
{
    PostChain chain;
    chain.prepare(48000.0);
    juce::AudioBuffer<float> empty(2, 0);
    chain.process(empty, everythingOn());
    juce::AudioBuffer<float> noChannels(0, 64);
    chain.process(noChannels, everythingOn());

    // Nothing was advanced: the next block comes out as from a fresh chain.
    PostChain fresh;
    fresh.prepare(48000.0);
    auto a = noise(2, 2000, 3);
    auto b = a;
    // Noise run with every stage on would expose a moved delay position or altered filter memory,
    // because the fresh chain has seen neither of the two empty blocks.
    runInSlices(chain, a, everythingOn());
    runInSlices(fresh, b, everythingOn());
    EXPECT_TRUE(bitwiseEqual(a, b));
}

// A steady input settles through the tone filter onto the shaper's value: tanh(k x) / tanh(k), k = 1 + 30
// drive.
TEST(PostChain, DriveShaperIsNormalisedToFullScale)
{
    for (const auto fs : sampleRates)
        for (const auto drive : {0.0f, 0.3f, 1.0f})
            for (const auto x : {1.0f, -1.0f, 0.5f, -0.2f, 0.01f})
            {
                SCOPED_TRACE("fs " + std::to_string(fs) + " drive " + std::to_string(drive) + " x " +
                             std::to_string(x));
                PostChain chain;
                chain.prepare(fs);
                // 4096 samples let the tone filter settle, so the last one shows the shaper's
                // value by itself.
                auto buffer = constant(2, 4096, x);
                runInSlices(chain, buffer, driveOnly(drive, 20000.0f, 1.0f));
                // Drive 0 still gives k = 1, which bends the signal: x = 0.5 becomes tanh(0.5) /
                // tanh(1), about 0.607.
                const auto k = 1.0 + 30.0 * drive;
                const auto expected = static_cast<float>(std::tanh(k * x) / std::tanh(k));
                if (std::abs(x) == 1.0f)
                {
                    EXPECT_EQ(expected, x); // full scale in, full scale out
                }
                for (int c = 0; c < 2; ++c)
                    EXPECT_NEAR(buffer.getSample(c, 4095), expected, 1e-6f);
            }
}

// The tone filter is a one-pole low-pass with pole a = exp(-2 pi tone / rate): impulse response (1 - a) a^n.
TEST(PostChain, DriveToneIsAOnePoleLowPass)
{
    for (const auto fs : sampleRates)
        for (const auto tone : {200.0f, 8000.0f, 20000.0f})
        {
            SCOPED_TRACE("fs " + std::to_string(fs) + " tone " + std::to_string(tone));
            PostChain chain;
            chain.prepare(fs);
            juce::AudioBuffer<float> buffer(1, 64);
            buffer.clear();
            // The shaper maps 1 to 1 and 0 to 0, so an impulse of full height passes it unchanged
            // and the output is the filter's response alone. At 48 kHz with an 8 kHz tone, a is
            // about 0.351 and the output starts 0.649, 0.228.
            buffer.setSample(0, 0, 1.0f);
            runInSlices(chain, buffer, driveOnly(0.3f, tone, 1.0f));
            const auto a = std::exp(-2.0 * juce::MathConstants<double>::pi * tone / fs);
            for (int n = 0; n < 64; ++n)
                EXPECT_NEAR(buffer.getSample(0, n), (1.0 - a) * std::pow(a, n), 1e-6) << n;
        }
}

TEST(PostChain, DriveMixCrossfadesDryAndShaped)
{
    for (const auto mix : {0.0f, 0.25f, 0.5f, 1.0f})
        for (const auto x : {0.8f, -0.3f})
        {
            SCOPED_TRACE("mix " + std::to_string(mix) + " x " + std::to_string(x));
            PostChain chain;
            chain.prepare(48000.0);
            const auto input = constant(2, 2048, x);
            auto buffer = input;
            runInSlices(chain, buffer, driveOnly(0.6f, 1000.0f, mix));
            // 19 is 1 + 30 * 0.6, the k for this drive. For x = 0.8 the shaped value is
            // practically 1, so a mix of 0.25 gives 0.8 + 0.2 * 0.25 = 0.85.
            const auto shaped = std::tanh(19.0 * x) / std::tanh(19.0);
            EXPECT_NEAR(buffer.getSample(0, 2047), x + (shaped - x) * mix, 2e-6);
            if (mix == 0.0f)
            {
                // A mix of 0 must return the dry samples bit for bit, not just within the
                // tolerance above.
                EXPECT_TRUE(bitwiseEqual(buffer, input));
            }
        }
}

TEST(PostChain, DriveMixZeroStillRunsTheToneFilter)
{
    const auto a = std::exp(-2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0);
    PostChain warmed;
    warmed.prepare(48000.0);
    auto buffer = constant(1, 3000, 1.0f);
    runInSlices(warmed, buffer, driveOnly(0.0f, 1000.0f, 0.0f), 0, 2999);
    // A single sample at full mix reveals the filter's state. Had it stood still during the 2999
    // samples at mix 0, this sample would be about 0.123, the value the fresh chain gives below.
    runInSlices(warmed, buffer, driveOnly(0.0f, 1000.0f, 1.0f), 2999, 3000);
    // The filter has long settled on the shaped input although none of it was heard.
    EXPECT_NEAR(buffer.getSample(0, 2999), 1.0f, 1e-6f);

    PostChain fresh;
    fresh.prepare(48000.0);
    auto single = constant(1, 1, 1.0f);
    runInSlices(fresh, single, driveOnly(0.0f, 1000.0f, 1.0f));
    EXPECT_NEAR(single.getSample(0, 0), 1.0 - a, 1e-6);
}

// A stage switched off keeps its memory: after any pause it continues exactly where it stopped.
TEST(PostChain, StagesSwitchedOffAreNeitherAdvancedNorCleared)
{
    const int block = 1024;
    for (const auto& stage : stages)
        for (const auto pauseBlocks : {1, 40})
        {
            SCOPED_TRACE(std::string(stage.name) + " pause " + std::to_string(pauseBlocks));
            const auto burst = noise(2, block, 4);
            // The pause carries noise rather than silence, so a stage that went on listening while
            // off would take in something that shows up afterwards.
            const auto pause = noise(2, pauseBlocks * block, 5);

            PostChain paused;
            paused.prepare(48000.0);
            PostChain straight;
            straight.prepare(48000.0);

            auto first = burst;
            runInSlices(paused, first, only(stage));
            auto second = burst;
            runInSlices(straight, second, only(stage));

            auto during = pause;
            runInSlices(paused, during, only(stage, false));
            EXPECT_TRUE(bitwiseEqual(during, pause));

            // With silence going in, whatever comes out is the stage's own memory, so comparing
            // the two outputs compares what each chain remembered.
            juce::AudioBuffer<float> afterPause(2, block);
            afterPause.clear();
            juce::AudioBuffer<float> afterBurst(2, block);
            afterBurst.clear();
            runInSlices(paused, afterPause, only(stage));
            runInSlices(straight, afterBurst, only(stage));
            EXPECT_GT(afterBurst.getMagnitude(0, block), 1e-4f); // the stage does have memory to lose
            EXPECT_TRUE(bitwiseEqual(afterPause, afterBurst));
        }
}

TEST(PostChain, StagesRunAsDriveDelayReverbEq)
{
    const auto input = noise(2, 6000, 6);
    const auto settings = everythingOn();

    PostChain whole;
    whole.prepare(44100.0);
    auto together = input;
    runInSlices(whole, together, settings);

    // Rebuilds the chain from four separate ones, each with a single stage on. Every call copies
    // input and prepares new chains, so the two orders tried below start from the same state.
    auto inSeries = [&](const std::vector<size_t>& order)
    {
        std::vector<PostChain> chains(stages.size());
        for (auto& chain : chains)
            chain.prepare(44100.0);
        auto buffer = input;
        // Each slice passes through all the chains in turn before the next slice starts. The view
        // shares the buffer's memory, so one chain's output is the next one's input.
        for (int pos = 0; pos < buffer.getNumSamples(); pos += maxSubBlock)
        {
            const auto length = juce::jmin(maxSubBlock, buffer.getNumSamples() - pos);
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, pos, length);
            for (const auto s : order)
                chains[s].process(view, only(stages[s]));
        }
        return buffer;
    };

    EXPECT_TRUE(bitwiseEqual(together, inSeries({0, 1, 2, 3})));
    // The order matters for these settings, so the match above pins it down.
    EXPECT_GT(maxAbsDifference(together, inSeries({3, 2, 1, 0})), 0.01f);
}

TEST(PostChain, PrepareClearsEveryStage)
{
    for (const auto fs : {44100.0, 96000.0})
    {
        SCOPED_TRACE(fs);
        PostChain chain;
        chain.prepare(48000.0);
        auto loud = noise(2, 8000, 7);
        // Fills the delay, reverb and filters with loud noise, so that there is something for the
        // second prepare to clear.
        runInSlices(chain, loud, everythingOn());

        chain.prepare(fs);
        juce::AudioBuffer<float> quiet(2, 8000);
        quiet.clear();
        runInSlices(chain, quiet, everythingOn());
        // Exactly zero, since any leftover echo or tail would sound through the silent input.
        EXPECT_EQ(quiet.getMagnitude(0, 8000), 0.0f);

        PostChain fresh;
        fresh.prepare(fs);
        auto a = noise(2, 4000, 8);
        auto b = a;
        // By now this chain has also run 8000 silent samples that the fresh one has not, so the
        // match further requires that silence leaves no trace in later output.
        runInSlices(chain, a, everythingOn());
        runInSlices(fresh, b, everythingOn());
        EXPECT_TRUE(bitwiseEqual(a, b));
    }
}

TEST(PostChain, RunsAt44100BeforeTheFirstPrepare)
{
    // Never prepared on purpose: its output must match a chain prepared at 44100 Hz. Both live
    // through the loop, so the hall pass begins with the same plate tail in each.
    PostChain unprepared;
    PostChain prepared;
    prepared.prepare(44100.0);
    auto settings = everythingOn();
    for (const auto type : {ReverbType::plate, ReverbType::hall})
    {
        settings.reverbType = type;
        auto a = noise(2, 5000, 9);
        auto b = a;
        runInSlices(unprepared, a, settings);
        runInSlices(prepared, b, settings);
        EXPECT_TRUE(bitwiseEqual(a, b)) << type;
    }
}
