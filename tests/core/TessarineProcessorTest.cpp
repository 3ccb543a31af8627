/*
 * Drives the whole processor through its host interface and checks latency, bus layouts, gain and
 * mix ramps, recovery from bad input, scan position and the editor's meters. A typical test sets
 * parameters, waits for a mask if it loads a picture, prepares the processor and then compares
 * rendered blocks with values worked out from the sample rate. Parameters set before prepare hold
 * from the start, except that input gain still ramps in, while those set between blocks exercise
 * the fades. Expected positions in the output are counted from the reported latency.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace TestSupport;

namespace
{
struct ProcessorFixture : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so no parameter, picture or delay content
    // carries over from one to the next.
    TessarineProcessor processor;
};

TEST_F(ProcessorFixture, LatencyIsFilterDelayPlusLimiterLookahead)
{
    EXPECT_EQ(processor.getLatencySamples(), 2048);
    // The part above 2048 is one millisecond in whole samples: 44.1 gives 44, so 2092, and 96
    // gives 2144. The first rate comes again at the end to show that preparing anew replaces the
    // latency and does not add to it.
    const std::pair<double, int> cases[] = {
        {44100.0, 2092}, {48000.0, 2096}, {96000.0, 2144}, {44100.0, 2092}};
    for (const auto& [rate, latency] : cases)
    {
        prepare(processor, rate);
        EXPECT_EQ(processor.getLatencySamples(), latency) << rate;
    }
}

TEST_F(ProcessorFixture, IdentityAndProgramFacts)
{
    EXPECT_EQ(processor.getName(), "Tessarine");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
}

TEST_F(ProcessorFixture, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    const std::tuple<Set, Set, bool> cases[] = {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), false},
        {Set::mono(), Set::stereo(), false},
        {Set::create5point1(), Set::create5point1(), false},
    };
    for (const auto& [in, out, ok] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), ok)
            << in.getDescription() << " -> " << out.getDescription();
    }
}

struct PassThroughCase
{
    double rate;
    int channels;
    // Block sizes used in turn and repeated until the signal ends; 0 stands for an empty block,
    // which must not disturb the stream.
    std::vector<int> blocks;
    float mix;
};

class PassThroughTest : public ::testing::TestWithParam<PassThroughCase>
{
protected:
};

// Without a picture the wet path is the same delay as the dry one, so any mix gives the delayed input.
TEST_P(PassThroughTest, OutputIsInputScaledByLevelAndDelayedByLatency)
{
    const auto& c = GetParam();
    TessarineProcessor processor;
    setParameter(processor, "level", -6.0f);
    setParameter(processor, "mix", c.mix);
    setParameter(processor, "fx_eq_on", 0.0f);
    prepare(processor, c.rate, c.channels);
    const auto latency = static_cast<size_t>(processor.getLatencySamples());

    const auto input = makeNoise(c.channels, 9000, 0.5f, 7);
    const auto output = process(processor, input, c.blocks, nullptr, c.rate);
    // Decibels to linear gain: -6 * 0.05 = -0.3, and 10 to that power is about 0.501.
    const auto gain = std::pow(10.0f, -6.0f * 0.05f);
    for (size_t ch = 0; ch < input.size(); ++ch)
    {
        // The delay lines start out empty, so silence is expected until the first input sample
        // arrives at index latency.
        for (size_t i = 0; i < latency; ++i)
            ASSERT_NEAR(output[ch][i], 0.0f, 1e-6f) << i;
        for (size_t i = latency; i < input[ch].size(); ++i)
            ASSERT_NEAR(output[ch][i], gain * input[ch][i - latency], 2e-6f)
                << "channel " << ch << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, PassThroughTest,
                         ::testing::Values(PassThroughCase{44100.0, 2, {512}, 0.0f},
                                           PassThroughCase{48000.0, 2, {2500}, 0.0f},
                                           PassThroughCase{48000.0, 1, {1, 17, 1024, 1025}, 0.0f},
                                           PassThroughCase{96000.0, 2, {4096, 3}, 1.0f},
                                           PassThroughCase{48000.0, 2, {0, 333, 0, 64}, 0.5f}));

TEST_F(ProcessorFixture, InputGainRampsFromUnityAcrossTheFirstBlock)
{
    setParameter(processor, "mix", 0.0f);
    setParameter(processor, "fx_eq_on", 0.0f);
    setParameter(processor, "input_gain", -12.0f);
    prepare(processor, 48000.0);
    const auto latency = static_cast<size_t>(processor.getLatencySamples());
    Signal ones(2, std::vector<float>(latency + 2000, 0.25f));
    // Blocks of 1000 samples make the ramp length known, since the gain moves from 1 to its target
    // over exactly the first block.
    const auto output = process(processor, ones, {1000});
    const auto target = std::pow(10.0f, -12.0f * 0.05f);
    // The gain acts before the delay, so step k of the ramp shows up at latency + k. With a target
    // of about 0.251, k = 999 has nearly arrived there, and the sample at 1500 below lies in the
    // second block, where the gain is constant.
    for (size_t k = 0; k < 1000; k += 111)
        EXPECT_NEAR(output[0][latency + k],
                    0.25f * (1.0f + static_cast<float>(k) * (target - 1.0f) / 1000.0f), 1e-6f);
    EXPECT_NEAR(output[1][latency + 1500], 0.25f * target, 1e-6f);
}

TEST_F(ProcessorFixture, NonFiniteInputNeverReachesTheOutputAndTheChainCarriesOn)
{
    for (const auto* id : {"fx_drive_on", "fx_delay_on", "fx_reverb_on", "fx_eq_on"})
        setParameter(processor, id, 1.0f);
    setParameter(processor, "fx_eq1_gain", 6.0f);
    processor.loadPicture(upperHalfWhitePng(), "half.png");
    ASSERT_TRUE(processor.waitForMask(5000));
    prepare(processor, 48000.0);

    // 5 kHz sits in the picture's white upper half, so it passes the mask.
    auto poisoned = makeSine(2, 48000, 5000.0, 48000.0, 0.3f);
    auto cleaned = poisoned;
    // Both channels are bad over the same 40 samples, and the clean copy holds zeros there. The
    // expected behaviour is therefore that a non-finite sample counts as silence before it can
    // enter a filter, delay or reverb, whose feedback would otherwise keep it alive.
    for (size_t i = 10000; i < 10040; ++i)
    {
        poisoned[0][i] = std::numeric_limits<float>::quiet_NaN();
        poisoned[1][i] =
            (i % 2 == 0) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        cleaned[0][i] = cleaned[1][i] = 0.0f;
    }
    const auto out = process(processor, poisoned, {512});

    // The reference needs the same effects, picture and preparation as the processor under test,
    // because the outputs are compared for exact equality below.
    TessarineProcessor reference;
    for (const auto* id : {"fx_drive_on", "fx_delay_on", "fx_reverb_on", "fx_eq_on"})
        setParameter(reference, id, 1.0f);
    setParameter(reference, "fx_eq1_gain", 6.0f);
    reference.loadPicture(upperHalfWhitePng(), "half.png");
    ASSERT_TRUE(reference.waitForMask(5000));
    prepare(reference, 48000.0);
    const auto expected = process(reference, cleaned, {512});

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < out[ch].size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(out[ch][i])) << i;
            ASSERT_EQ(out[ch][i], expected[ch][i]) << i;
        }
    // Long after the bad stretch the tone must still be audible; without this, a chain that had
    // fallen silent in both runs would pass.
    EXPECT_GT(rms(out[0], 40000, 48000), 0.01);
}

TEST_F(ProcessorFixture, MixChangeFadesOverThirtyMilliseconds)
{
    // A black picture in Gate mode silences the wet path, so the output is (1 - mix) x dry.
    setParameter(processor, "fx_eq_on", 0.0f);
    ASSERT_EQ(processor.loadPicture(
                  makePicture(4, 4, [](juce::Graphics& g) { g.fillAll(juce::Colours::black); }), "black.png"),
              "");
    ASSERT_TRUE(processor.waitForMask(5000));
    prepare(processor, 48000.0);
    const auto latency = static_cast<size_t>(processor.getLatencySamples());
    // What remains after the 2048 samples of filter delay is the limiter's delay, 2096 - 2048 = 48
    // at this rate.
    const auto limiterDelay = latency - 2048;

    Signal ones(2, std::vector<float>(12000, 0.5f));
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(2, 6000);
    for (int c = 0; c < 2; ++c)
        block.copyFrom(c, 0, ones[0].data(), 6000);
    // The first block is longer than the latency, so the dry path already delivers a steady 0.5
    // when the mix changes.
    processor.processBlock(block, midi);
    setParameter(processor, "mix", 0.0f);
    for (int c = 0; c < 2; ++c)
        block.copyFrom(c, 0, ones[0].data(), 6000);
    processor.processBlock(block, midi);

    // The ramp starts with the second block and reaches dry after 1440 samples.
    const auto start = limiterDelay;
    // Sample n of the ramp has the dry share (n + 1) / 1440: the first gives 0.5 / 1440, the one
    // at 720 about 0.25 and the one at 1439 the full 0.5.
    EXPECT_NEAR(block.getSample(0, static_cast<int>(start)), 0.5f / 1440.0f, 1e-4f);
    EXPECT_NEAR(block.getSample(0, static_cast<int>(start + 720)), 0.25f, 1e-3f);
    EXPECT_NEAR(block.getSample(0, static_cast<int>(start + 1439)), 0.5f, 1e-4f);
    EXPECT_NEAR(block.getSample(1, static_cast<int>(start + 3000)), 0.5f, 1e-6f);
}

TEST_F(ProcessorFixture, ScanPositionIsPublishedEvenForEmptyBlocksAndFreePhaseAdvances)
{
    setParameter(processor, "scan_sync", 1.0f); // Free
    setParameter(processor, "scan_rate", 0.25f);
    prepare(processor, 48000.0);
    // The published position lies 1024 samples behind the phase. At 0.25 cycles per second a cycle
    // lasts 4 s, so this is 1024 / 192000 = 0.0053 of a cycle.
    const auto lookBack = 1024.0 / (4.0 * 48000.0);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);
    // Phase 0 less the look-back would be negative, so it wraps round to 0.9947. The second empty
    // block must publish the same value, as no samples have passed.
    EXPECT_NEAR(processor.editorFeed().scanPosition.load(), 1.0 - lookBack, 1e-6);
    processor.processBlock(empty, midi);
    EXPECT_NEAR(processor.editorFeed().scanPosition.load(), 1.0 - lookBack, 1e-6);

    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    processor.processBlock(block, midi);
    processor.processBlock(block, midi);
    // The position belongs to the start of a block: after two blocks of 512 only the first has
    // moved the phase, by 512 * 0.25 / 48000 = 0.0027.
    EXPECT_NEAR(processor.editorFeed().scanPosition.load(), 512.0 * 0.25 / 48000.0 - lookBack + 1.0, 1e-6);
}

struct TransportCase
{
    bool provide;
    bool playing;
    bool hasPpq;
    double ppq;
    float expected; // scan position published for the first block
};

TEST(ProcessorTransportTest, HostSyncNeedsAPlayingTransportWithPosition)
{
    const auto freeStart = static_cast<float>(1.0 - 1024.0 / (4.0 * 48000.0));
    // In the synced case 120 BPM makes 1024 samples last 0.0427 quarter notes. That look-back
    // cancels the same amount added to ppq, leaving 2 of the bar's 4 quarters, or 0.5.
    const TransportCase cases[] = {
        {true, true, true, 2.0 + 1024.0 * 2.0 / 48000.0, 0.5f}, // synced: 1 bar at 120 BPM
        {true, false, true, 2.0, freeStart},                    // stopped: runs free
        {true, true, false, 2.0, freeStart},                    // no musical position
        {false, true, true, 2.0, freeStart},                    // no position at all
    };
    for (const auto& c : cases)
    {
        TessarineProcessor processor;
        prepare(processor, 48000.0);
        FakePlayHead head;
        head.provide = c.provide;
        head.playing = c.playing;
        head.hasPpq = c.hasPpq;
        head.ppq = c.ppq;
        processor.setPlayHead(&head);
        juce::AudioBuffer<float> block(2, 256);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock(block, midi);
        // The play head is destroyed before the processor at the end of each pass, so the pointer
        // to it is cleared first.
        processor.setPlayHead(nullptr);
        EXPECT_NEAR(processor.editorFeed().scanPosition.load(), c.expected, 1e-5)
            << c.provide << c.playing << c.hasPpq;
    }
}
} // namespace

// The meters and rings cost the audio thread work, so they are fed only while something (an open editor)
// reads them, and from the first block after a reader appears.
TEST_F(ProcessorFixture, MetersAndRingsAreFedOnlyWhileSomethingReadsThem)
{
    prepare(processor, 48000.0);
    const auto block = makeSine(2, 512, 1000.0, 48000.0, 0.5f);
    const auto fed = [&]
    {
        return std::make_tuple(
            processor.editorFeed().inputTap.writeIndex(), processor.editorFeed().outputTap.writeIndex(),
            processor.editorFeed().inputPeak[0].load(), processor.editorFeed().outputPeak[1].load());
    };

    process(processor, block, {512});
    EXPECT_EQ(fed(), std::make_tuple(0, 0, 0.0f, 0.0f)) << "fed with no reader";

    {
        const EditorFeed::TapReader editor(processor.editorFeed());
        {
            // A second reader comes and goes while the first stays. Its departure must not stop
            // the feed, so readers have to be counted rather than flagged.
            const EditorFeed::TapReader secondEditor(processor.editorFeed());
            process(processor, block, {512});
        }
        process(processor, block, {200, 312});
        // Only the 512 samples heard with both readers and the 200 + 312 heard with one are
        // counted; the first run, made with no reader, left the index at 0.
        EXPECT_EQ(processor.editorFeed().inputTap.writeIndex(), 1024);
        EXPECT_EQ(processor.editorFeed().outputTap.writeIndex(), 1024);
        EXPECT_NEAR(processor.editorFeed().inputPeak[0].load(), 0.5f, 1.0e-3f);
        EXPECT_GT(processor.editorFeed().outputPeak[1].load(), 0.0f);

        std::vector<float> latest(512);
        processor.editorFeed().inputTap.readLatest(latest.data(), 512);
        // The latest 512 samples came in as blocks of 200 and 312, so this also checks that they
        // join without a gap.
        for (size_t i = 0; i < latest.size(); i += 37)
            EXPECT_FLOAT_EQ(latest[i], block[0][i]);
    }

    const auto before = fed();
    process(processor, block, {512});
    EXPECT_EQ(fed(), before) << "fed after the last reader went";
}
