/*
 * Checks the reverb stage as a whole: engine settings per character, the wet and dry mix, tone
 * filters, pre-delay, what clears the tail and what keeps it, and channel and block handling. The
 * tests send noise, impulses or constant levels through a freshly prepared stage and look at the
 * raw output or at the wet part recovered by wetOf. Several pair the main check with a second one
 * proving that there was sound to compare, since two silent signals would agree as well.
 */
#include "dsp/ReverbStage.h"

#include "AudioTestHelpers.h"
#include "ReverbStageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ReverbStageFixtures;

namespace
{
using AudioTestHelpers::allReverbTypes;
using AudioTestHelpers::bitwiseEqual;
using AudioTestHelpers::sampleRates;
} // namespace

TEST(ReverbStage, EngineSettingsFollowTheCharacter)
{
    struct Case
    {
        std::int32_t type;
        float size;
        float damping;
        float roomSize;
        float engineDamping;
    };
    // The rows for sizes 0 and 1 fix the ends of the plate and hall ranges. The last row checks
    // the middle of the hall range: 0.55 + 0.35 x 0.5 = 0.725 for the room and 0.3 + 0.7 x 0.5 =
    // 0.65 for the damping.
    const std::vector<Case> cases{
        {ReverbType::plate, 0.0f, 0.0f, 0.3f, 0.0f},      {ReverbType::plate, 1.0f, 1.0f, 0.8f, 0.5f},
        {ReverbType::hall, 0.0f, 0.0f, 0.55f, 0.3f},      {ReverbType::hall, 1.0f, 1.0f, 0.9f, 1.0f},
        {ReverbType::nonLinear, 0.2f, 0.4f, 0.75f, 0.4f}, {ReverbType::gated, 0.9f, 0.7f, 0.85f, 0.7f},
        {ReverbType::hall, 0.5f, 0.5f, 0.725f, 0.65f},
    };
    for (const auto& k : cases)
    {
        const auto settings = ReverbStage::engineSettings(k.type, k.size, k.damping);
        SCOPED_TRACE(describe(0.0, k.type, k.size));
        EXPECT_NEAR(settings.roomSize, k.roomSize, 1e-6f);
        EXPECT_NEAR(settings.damping, k.engineDamping, 1e-6f);
        EXPECT_EQ(settings.wetLevel, 0.3f);
        // The engine must return wet sound only, because the stage adds the dry signal itself and
        // would otherwise count it twice.
        EXPECT_EQ(settings.dryLevel, 0.0f);
        EXPECT_EQ(settings.width, 1.0f);
        EXPECT_EQ(settings.freezeMode, 0.0f);
    }
}

// Equality to the bit is possible because the dry gain is exactly 1 and the wet gain exactly 0 at
// this mix.
TEST(ReverbStage, ZeroMixIsTheDrySignal)
{
    for (const auto fs : sampleRates)
        for (const auto type : allReverbTypes)
        {
            SCOPED_TRACE(describe(fs, type));
            auto input = silence(2, 5000);
            addNoise(input, 0, 5000, 0.5f, 1);
            EXPECT_TRUE(bitwiseEqual(processed(fs, input, reverbParams(type, 0.5f, 0.5f, 0.0f)), input));
        }
}

// out = wet x 0.6 mix + dry x (1 - 0.3 mix): the wet part scales with mix, the dry part drops to 0.7.
TEST(ReverbStage, MixScalesTheWetAndLowersTheDry)
{
    for (const auto type : allReverbTypes)
    {
        SCOPED_TRACE(describe(48000.0, type));
        auto input = silence(2, 9000);
        addNoise(input, 0, 9000, 0.5f, 2);
        const auto full =
            wetOf(processed(48000.0, input, reverbParams(type, 0.5f, 0.5f, 1.0f)), input, 0, 1.0f);
        // Guards the comparison below, which would also pass if the wet signal were silent at
        // every mix.
        EXPECT_GT(peakOver(full, 0, 9000), 0.05f);

        // At a mix of 0.25 the output is 0.15 wet plus 0.925 dry. Once both factors are undone,
        // the wet signal must equal the one from full mix; the tolerance covers rounding, which
        // grows as the wet factor shrinks.
        for (const auto mix : {0.1f, 0.25f, 0.5f, 0.8f})
        {
            const auto part =
                wetOf(processed(48000.0, input, reverbParams(type, 0.5f, 0.5f, mix)), input, 0, mix);
            auto worst = 0.0f;
            for (size_t i = 0; i < part.size(); ++i)
                worst = juce::jmax(worst, std::abs(part[i] - full[i]));
            EXPECT_LT(worst, 1e-4f) << mix;
        }
    }
}

// With the gate open (or absent), the wet path is the reverb with the character's tone filter and pre-delay.
TEST(ReverbStage, WetPathMatchesTheReverbThroughItsToneFilter)
{
    for (const auto fs : sampleRates)
        for (const auto type : allReverbTypes)
            for (const auto& [size, damping] :
                 std::vector<std::pair<float, float>>{{0.2f, 0.8f}, {0.9f, 0.1f}})
            {
                SCOPED_TRACE(describe(fs, type, size));
                // 20 ms of silence first lets the engine settle on its settings before any sound arrives.
                const auto start = samplesOf(fs, 0.02);
                const auto length = samplesOf(fs, 0.5);
                auto input = silence(2, length);
                addNoise(input, start, length, 0.5f, 3);

                const auto output = processed(fs, input, reverbParams(type, size, damping, 1.0f));
                for (int c = 0; c < 2; ++c)
                {
                    const auto wet = wetOf(output, input, c, 1.0f);
                    // The expected wet signal without a gate, so it can be compared directly only
                    // where the gain is 1.
                    const auto model = modelWet(type, size, damping, fs, input, c);
                    // The gates open over a few milliseconds: compare once "Gated" is fully open, and fit
                    // the ramp of "NonLinear" (55 ms into its decay, trailed by the 5 ms smoothing).
                    const auto from = type == ReverbType::gated       ? start + samplesOf(fs, 0.1)
                                      : type == ReverbType::nonLinear ? start + samplesOf(fs, 0.05)
                                                                      : 0;
                    // Non-linear uses only a 10 ms window around the 55 ms point, short enough to
                    // treat its falling gain as constant.
                    const auto to = type == ReverbType::nonLinear ? start + samplesOf(fs, 0.06) : length;
                    auto worst = 0.0f;
                    for (int i = from; i < to; ++i)
                        worst = juce::jmax(
                            worst, std::abs(wet[static_cast<size_t>(i)] - model[static_cast<size_t>(i)]));
                    // Makes sure the window holds real sound, without which a small difference
                    // would mean nothing.
                    EXPECT_GT(peakOver(model, from, to), 0.01f);
                    // For size 0.2 the expected gain is 1 - 0.055 / 0.35 = 0.843. The smoothing
                    // lag adds about 0.005 / 0.35 = 0.014, which the 0.02 tolerance takes in.
                    if (type == ReverbType::nonLinear)
                        EXPECT_NEAR(gainOver(wet, model, from, to - from), 1.0f - 0.055f / (0.15f + size),
                                    0.02f);
                    else
                        EXPECT_LT(worst, 1e-4f);
                }
            }
}

// Feeds a constant level and compares the mean of the plate's wet signal with that of gated, which
// serves as the unfiltered reference.
TEST(ReverbStage, PlateWetCarriesNoDc)
{
    const double fs = 48000.0;
    const auto start = samplesOf(fs, 0.02);
    const auto length = samplesOf(fs, 1.5);
    auto input = silence(2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(input.getWritePointer(c, start), 0.5f, length - start);

    // Only the last 200 ms are averaged, when the reverb has had over a second to settle on the
    // constant input.
    const auto tail = samplesOf(fs, 0.2);
    auto meanOf = [&](std::int32_t type)
    {
        const auto wet = wetOf(processed(fs, input, reverbParams(type, 0.5f, 0.5f, 1.0f)), input, 0, 1.0f);
        double sum = 0.0;
        for (int i = length - tail; i < length; ++i)
            sum += wet[static_cast<size_t>(i)];
        return sum / tail;
    };
    // The input stays at 0.5, far above the 0.03 threshold, so the gate remains open during the
    // measurement.
    const auto gatedMean = meanOf(ReverbType::gated); // no tone filter: the reverb passes DC
    EXPECT_GT(std::abs(gatedMean), 0.1);
    EXPECT_LT(std::abs(meanOf(ReverbType::plate)), 0.01 * std::abs(gatedMean));
}

TEST(ReverbStage, HallIsPreDelayedBy25Milliseconds)
{
    // The delay is rounded down to whole samples: 0.025 x 44100 = 1102.5 becomes 1102, and 551.25
    // at 22050 Hz becomes 551.
    const std::vector<std::pair<double, int>> cases{
        {22050.0, 551}, {44100.0, 1102}, {48000.0, 1200}, {96000.0, 2400}};
    for (const auto& [fs, preDelay] : cases)
    {
        SCOPED_TRACE(fs);
        auto input = silence(2, samplesOf(fs, 0.2));
        input.setSample(0, 0, 1.0f);
        input.setSample(1, 0, 1.0f);

        // Returns the first sample with wet sound, or -1 if there is none. The rate is copied
        // under a new name because C++17 does not let a lambda capture a structured binding.
        auto onset = [&, rate = fs](std::int32_t type)
        {
            const auto output = processed(rate, input, reverbParams(type, 0.5f, 0.5f, 1.0f));
            // Starts at 1 because sample 0 carries the dry impulse. After it the dry input is
            // zero, so any other value is reverb.
            for (int i = 1; i < output.getNumSamples(); ++i)
                if (output.getSample(0, i) != 0.0f)
                    return i;
            return -1;
        };
        // The engine has a delay of its own before its first output; subtracting the plate's onset
        // removes it and leaves the pre-delay alone.
        const auto plate = onset(ReverbType::plate);
        ASSERT_GT(plate, 0);
        EXPECT_EQ(onset(ReverbType::hall) - plate, preDelay);
    }
}

TEST(ReverbStage, TypeChangeStopsTheTailAtOnce)
{
    const std::vector<std::pair<std::int32_t, std::int32_t>> changes{
        {ReverbType::plate, ReverbType::hall},
        {ReverbType::hall, ReverbType::plate},
        {ReverbType::gated, ReverbType::plate},
        {ReverbType::nonLinear, ReverbType::hall},
        {ReverbType::gated, ReverbType::hall}};
    const double fs = 48000.0;
    const auto loud = samplesOf(fs, 0.3);
    const auto total = loud + samplesOf(fs, 0.2);

    for (const auto& [from, to] : changes)
    {
        SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
        // The second pass keeps the type and acts as a control: it shows that there was a tail for
        // the change to stop.
        for (const auto change : {true, false})
        {
            ReverbStage stage;
            stage.prepare(fs);
            auto buffer = silence(2, total);
            addNoise(buffer, 0, loud, 0.5f, 4);
            run(stage, buffer, reverbParams(from), 0, loud);
            run(stage, buffer, reverbParams(change ? to : from), loud, total);
            // The input is silent from this point on, so whatever the buffer holds here is the
            // reverb's tail.
            const auto tailPeak = buffer.getMagnitude(loud, total - loud);
            if (change)
                EXPECT_EQ(tailPeak, 0.0f);
            else
                EXPECT_GT(tailPeak, 1e-3f); // without the change the tail rings on
        }
    }
}

// The counterpart of the test above: moving size, damping or mix, or switching between two numbers
// that mean the same character, must not clear the reverb.
TEST(ReverbStage, OtherChangesKeepTheTail)
{
    struct Change
    {
        const char* name;
        PostChainParams after;
    };
    const std::vector<Change> changes{{"size", reverbParams(ReverbType::plate, 0.9f, 0.5f, 1.0f)},
                                      {"damping", reverbParams(ReverbType::plate, 0.5f, 0.05f, 1.0f)},
                                      {"mix", reverbParams(ReverbType::plate, 0.5f, 0.5f, 0.4f)},
                                      {"type 3 to 7", reverbParams(7)}};
    const double fs = 48000.0;
    const auto loud = samplesOf(fs, 0.3);
    // One millisecond, 48 samples, is enough because a cleared reverb would be silent right after
    // the change.
    const auto check = samplesOf(fs, 0.001);

    for (const auto& k : changes)
    {
        SCOPED_TRACE(k.name);
        ReverbStage stage;
        stage.prepare(fs);
        auto buffer = silence(2, loud + check);
        addNoise(buffer, 0, loud, 0.5f, 5);
        // The run before the change must use the same effective character, or the type change
        // itself would clear the tail.
        const auto before =
            k.after.reverbType == 7 ? reverbParams(ReverbType::gated) : reverbParams(ReverbType::plate);
        run(stage, buffer, before, 0, loud);
        run(stage, buffer, k.after, loud, loud + check);
        EXPECT_GT(buffer.getMagnitude(loud, check), 1e-3f);
    }
}

TEST(ReverbStage, MonoBlocksUseTheMonoReverb)
{
    // The stereo engine feeds L + R into its left tank, the mono one just the sample: with L = R the mono
    // wet is half the stereo left wet.
    const double fs = 48000.0;
    auto stereo = silence(2, 6000);
    addNoise(stereo, 0, 6000, 0.5f, 11);
    // Gives both channels the same noise, which the factor of one half depends on.
    stereo.copyFrom(1, 0, stereo, 0, 0, 6000);
    juce::AudioBuffer<float> mono(1, 6000);
    mono.copyFrom(0, 0, stereo, 0, 0, 6000);

    const auto stereoWet = wetOf(processed(fs, stereo, reverbParams(ReverbType::plate)), stereo, 0, 1.0f);
    const auto monoWet = wetOf(processed(fs, mono, reverbParams(ReverbType::plate)), mono, 0, 1.0f);
    auto worst = 0.0f;
    for (size_t i = 0; i < monoWet.size(); ++i)
        worst = juce::jmax(worst, std::abs(monoWet[i] - 0.5f * stereoWet[i]));
    EXPECT_GT(peakOver(monoWet, 0, 6000), 0.05f);
    EXPECT_LT(worst, 1e-5f);
}

TEST(ReverbStage, OnlyTheFirstTwoChannelsAreTouched)
{
    auto input = silence(3, 3000);
    addNoise(input, 0, 3000, 0.5f, 12);
    const auto output = processed(48000.0, input, reverbParams(ReverbType::hall));
    // The third channel must come out bit for bit as it went in. The next check then proves that
    // the first two did change, as the difference cannot lie anywhere else.
    EXPECT_EQ(std::memcmp(output.getReadPointer(2), input.getReadPointer(2), sizeof(float) * 3000), 0);
    EXPECT_FALSE(bitwiseEqual(output, input));
}

TEST(ReverbStage, LongBlocksMatchSlicedOnes)
{
    for (const auto type : allReverbTypes)
    {
        SCOPED_TRACE(type);
        auto input = silence(2, 3000);
        // The noise stops halfway, so the comparison covers the ringing tail as well as the driven
        // part.
        addNoise(input, 0, 1500, 0.5f, 13);
        ReverbStage whole;
        whole.prepare(44100.0);
        auto once = input;
        // Hands over all 3000 samples in one call, on a fresh stage so that both renderings start
        // from the same state.
        whole.process(once, reverbParams(type));
        EXPECT_TRUE(bitwiseEqual(once, processed(44100.0, input, reverbParams(type))));
    }
}
