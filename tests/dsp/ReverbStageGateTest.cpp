/*
 * Measures how the gated and non-linear characters open, hold, decay and shut. Apart from the
 * first test, which compares whole outputs bit by bit, the tests render noise or a constant level
 * and take the dry part out with wetOf. Where the shape of the gain matters, gainOver sets that
 * wet signal against modelWet, the same reverb without a gate, so what remains is the gate's own
 * gain. Thresholds and time constants are written out again here, so changing one in the stage
 * means changing it here too.
 */
#include "dsp/ReverbStage.h"

#include "AudioTestHelpers.h"
#include "ReverbStageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ReverbStageFixtures;

namespace
{
using AudioTestHelpers::bitwiseEqual;
using AudioTestHelpers::sampleRates;
} // namespace

// Out-of-range types are limited to the highest character instead of being rejected, so 4, 7 and
// 1000 must give the same bits as gated.
TEST(ReverbStage, TypesAboveGatedPlayAsGated)
{
    const double fs = 44100.0;
    auto input = silence(2, 6000);
    addNoise(input, 0, 3000, 0.5f, 6);
    const auto gated = processed(fs, input, reverbParams(ReverbType::gated));
    for (const auto type : {4, 7, 1000})
        EXPECT_TRUE(bitwiseEqual(processed(fs, input, reverbParams(type)), gated)) << type;
}

// After a loud passage the gate stays open for the hold length past the moment the envelope falls to 0.03.
TEST(ReverbStage, GatedHoldsForItsHoldLength)
{
    for (const auto fs : sampleRates)
        for (const auto size : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(describe(fs, ReverbType::gated, size));
            const auto start = samplesOf(fs, 0.02);
            const auto burstEnd = start + samplesOf(fs, 0.3);
            // The longest case needs about 56 ms for the envelope to fall plus a 0.68 s hold at
            // size 1, so 0.9 s leaves room to see the gate shut.
            const auto length = burstEnd + samplesOf(fs, 0.9);
            auto input = silence(2, length);
            addNoise(input, start, burstEnd, 0.5f, 7);
            for (int c = 0; c < 2; ++c)
                input.setSample(c, burstEnd - 1, 0.5f); // the envelope falls from exactly 0.5

            const auto wet = wetOf(processed(fs, input, reverbParams(ReverbType::gated, size, 0.5f, 1.0f)),
                                   input, 0, 1.0f);
            const auto model = modelWet(ReverbType::gated, size, 0.5f, fs, input, 0);

            // Last sample with the envelope above the threshold, then the hold, then the gate shuts.
            const auto fsf = static_cast<float>(fs);
            // The envelope's factor per sample for a 20 ms time constant. At 48 kHz it is
            // exp(-1/960), so falling from 0.5 to 0.03 takes about 2700 samples, or 56 ms.
            const auto decay = std::exp(-1.0f / (0.02f * fsf));
            auto envelope = 0.5f;
            auto lastAbove = burstEnd - 1;
            // Stepping sample by sample in float follows the rounding of a running envelope, which
            // a closed formula with a logarithm would not.
            while (envelope * decay > 0.03f)
            {
                envelope *= decay;
                ++lastAbove;
            }
            // The hold grows with size: at size 0.5 it is 0.08 + 0.6 x 0.5 = 0.38 s, about 18240
            // samples at 48 kHz. Rounding up gives the first whole count that is no longer below
            // the hold.
            const auto hold = static_cast<int>(std::ceil((0.08f + 0.6f * size) * fsf));
            const auto shut = lastAbove + hold;
            const auto ms = samplesOf(fs, 0.001);

            // The open check stops a full window before the expected shut point, so the start of
            // the closing slope cannot fall into it.
            for (int at = burstEnd; at + ms <= shut - ms; at += ms)
                ASSERT_GT(gainOver(wet, model, at, ms), 0.999f) << "open at " << at - burstEnd;
            // 5 ms smoothing: about 1/e five milliseconds after the hold ends.
            EXPECT_NEAR(gainOver(wet, model, shut + 5 * ms - ms / 2, ms), std::exp(-1.0f), 0.02f);
            // After 25 ms, five smoothing time constants, the gain is down to about e^-5 = 0.007,
            // just under the 0.01 limit.
            for (int at = shut + 25 * ms; at + ms <= length; at += ms)
                ASSERT_LT(gainOver(wet, model, at, ms), 0.01f) << "shut at " << at - burstEnd;
        }
}

// A steady loud input triggers one tail that falls linearly to silence over the decay length.
TEST(ReverbStage, NonLinearTriggersOnceOnASteadyInput)
{
    for (const auto fs : sampleRates)
        for (const auto size : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(describe(fs, ReverbType::nonLinear, size));
            const auto start = samplesOf(fs, 0.02);
            // The decay in samples: 0.15 s at size 0, 1.15 s at size 1.
            const auto decay = (0.15f + size) * static_cast<float>(fs);
            const auto length = start + static_cast<int>(decay) + samplesOf(fs, 0.3);
            auto input = silence(2, length);
            // The noise runs to the end, so the reverb still has sound when the gate is shut, and
            // silence in the wet signal can only come from the gain.
            addNoise(input, start, length, 0.5f, 8);

            const auto wet = wetOf(
                processed(fs, input, reverbParams(ReverbType::nonLinear, size, 0.5f, 1.0f)), input, 0, 1.0f);
            const auto model = modelWet(ReverbType::nonLinear, size, 0.5f, fs, input, 0);
            const auto ms = samplesOf(fs, 0.001);
            // The 5 ms smoothing trails the falling ramp by about 5 ms, so it sits a little above it.
            const auto lag = 0.005f * static_cast<float>(fs) / decay;

            for (const auto fraction : {0.25f, 0.5f, 0.75f})
            {
                // The window is centred on this point of the ramp. At size 0.5 the decay is 0.65 s
                // and the lag 0.005 / 0.65 = 0.008, so a quarter of the way in the expected gain
                // is 0.758.
                const auto centre = start + static_cast<int>(fraction * decay);
                EXPECT_NEAR(gainOver(wet, model, centre - ms / 2, ms), 1.0f - fraction + lag, 0.01f)
                    << fraction;
            }
            for (int at = start + static_cast<int>(decay) + samplesOf(fs, 0.025); at + ms <= length; at += ms)
                ASSERT_LT(std::abs(gainOver(wet, model, at, ms)), 0.01f) << "silent at " << at - start;
        }
}

// A new tail needs the envelope to dip below 0.02 and rise above 0.06 again.
TEST(ReverbStage, NonLinearRetriggersOnlyAfterADip)
{
    struct Case
    {
        double gapSeconds;
        bool retriggers;
    };
    const double fs = 48000.0;
    // From 0.5 the envelope needs 20 ms x ln(25) = 64 ms to reach 0.02. A 30 ms gap leaves it near
    // 0.11, still too high to re-arm; a 100 ms gap takes it down to about 0.003.
    for (const auto& k : {Case{0.03, false}, Case{0.1, true}})
    {
        SCOPED_TRACE(k.gapSeconds);
        const auto firstEnd = samplesOf(fs, 0.4); // past the 150 ms decay of size 0
        const auto second = firstEnd + samplesOf(fs, k.gapSeconds);
        const auto length = second + samplesOf(fs, 0.1);
        auto input = silence(2, length);
        addNoise(input, 0, firstEnd, 0.5f, 9);
        addNoise(input, second, length, 0.5f, 10);

        const auto wet = wetOf(processed(fs, input, reverbParams(ReverbType::nonLinear, 0.0f, 0.5f, 1.0f)),
                               input, 0, 1.0f);
        const auto model = modelWet(ReverbType::nonLinear, 0.0f, 0.5f, fs, input, 0);
        // Looks 10 to 30 ms into the second burst. A new tail is then at about 1 - 20/150 = 0.87,
        // well above 0.7, while the first tail has long run out.
        const auto gain = gainOver(wet, model, second + samplesOf(fs, 0.01), samplesOf(fs, 0.02));
        if (k.retriggers)
            EXPECT_GT(gain, 0.7f);
        else
            EXPECT_LT(std::abs(gain), 0.01f);
    }
}

TEST(ReverbStage, GatesOpenOnlyAboveTheirThresholds)
{
    struct Case
    {
        std::int32_t type;
        float level;
        bool opens;
    };
    // The levels lie just either side of the opening thresholds, 0.03 for gated and 0.06 for
    // non-linear.
    const std::vector<Case> cases{{ReverbType::gated, 0.025f, false},
                                  {ReverbType::gated, 0.035f, true},
                                  {ReverbType::nonLinear, 0.05f, false},
                                  {ReverbType::nonLinear, 0.07f, true}};
    const double fs = 48000.0;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(describe(fs, k.type) + " level " + std::to_string(k.level));
        const auto length = samplesOf(fs, 0.2);
        auto input = silence(2, length);
        // With a constant level the envelope equals that level from the first sample, so the
        // threshold is tested directly.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(input.getWritePointer(c), k.level, length);

        const auto output = processed(fs, input, reverbParams(k.type, 0.5f, 0.5f, 1.0f));
        const auto wet = wetOf(output, input, 0, 1.0f);
        if (k.opens)
            EXPECT_GT(peakOver(wet, 0, length), 1e-3f);
        else
            EXPECT_EQ(peakOver(wet, 0, length), 0.0f);
    }
}

TEST(ReverbStage, GatesListenToBothChannels)
{
    const double fs = 48000.0;
    for (const auto type : {ReverbType::nonLinear, ReverbType::gated})
        for (const auto loudChannel : {0, 1})
        {
            SCOPED_TRACE(describe(fs, type) + " loud channel " + std::to_string(loudChannel));
            const auto length = samplesOf(fs, 0.2);
            auto input = silence(2, length);
            // The other channel stays silent, so a detector that listened to one channel only
            // would fail for one of the two values of loudChannel.
            juce::FloatVectorOperations::fill(input.getWritePointer(loudChannel), 0.5f, length);

            const auto output = processed(fs, input, reverbParams(type, 0.5f, 0.5f, 1.0f));
            // The engine spreads either input over both outputs, so both wet channels open.
            for (int c = 0; c < 2; ++c)
                EXPECT_GT(peakOver(wetOf(output, input, c, 1.0f), 0, length), 1e-3f) << c;
        }
}
