/*
 * Tests the EQ on two levels. The coefficient tests compare magnitudes and clamping with
 * closed-form values, without running any audio. The audio tests push seeded noise, sines or
 * silence through ThreeNodeEq and compare the output with the input, with another run or with the
 * analytic curve. A ThreeNodeEq carries filter memory from one process call to the next, so each
 * comparison depends on which instance is used and when prepare is called. Bitwise checks stand
 * where two runs must do identical arithmetic, and tolerances where rounding may differ.
 */
#include "dsp/EqCoefficients.h"
#include "dsp/ThreeNodeEq.h"

#include "AudioTestHelpers.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using AudioTestHelpers::bitwiseEqual;
using AudioTestHelpers::maxAbsDifference;
using AudioTestHelpers::sampleRates;
using TestMath::pi;

using Nodes = std::array<EqNodeParams, 3>;

EqNodeParams bell(float hz, float q, float gainDb)
{
    return {EqMode::bell, hz, q, gainDb};
}

// The gain is a filler: PassNodesIgnoreGain holds that it has no effect on a pass node.
EqNodeParams highPass(float hz, float q)
{
    return {EqMode::highPass, hz, q, 0.0f};
}

EqNodeParams lowPass(float hz, float q)
{
    return {EqMode::lowPass, hz, q, 0.0f};
}

// Three bells at 0 dB, which leave the signal as it was to within rounding. A test can then change
// one node and put any difference down to that node.
Nodes flatNodes()
{
    return {bell(100.0f, 0.71f, 0.0f), bell(1000.0f, 0.71f, 0.0f), bell(8000.0f, 0.71f, 0.0f)};
}

// Values lie in [-0.5, 0.5). One generator fills channel after channel, so the channels differ
// from each other while the same seed and shape always give the same buffer.
juce::AudioBuffer<float> uniformNoise(int channels, int samples, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, random.nextFloat() - 0.5f);
    return buffer;
}

// Runs the EQ over the buffer in slices of at most 1024 samples, as the processor does.
void runEq(ThreeNodeEq& eq, juce::AudioBuffer<float>& buffer, const Nodes& nodes, int slice = 1024)
{
    // The last slice takes what is left: 3000 samples at the default size run as 1024, 1024 and
    // 952.
    for (int start = 0; start < buffer.getNumSamples(); start += slice)
    {
        const auto length = juce::jmin(slice, buffer.getNumSamples() - start);
        // The view refers to the buffer's own samples from start onwards, so process filters the
        // caller's buffer in place. Nothing has to be copied back.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                      length);
        eq.process(view, nodes);
    }
}

// Each call runs a new, freshly prepared EQ, so results never depend on an earlier run. The input
// is copied first, which leaves it intact for the caller to compare with.
juce::AudioBuffer<float> filtered(const Nodes& nodes, double sampleRate,
                                  const juce::AudioBuffer<float>& input)
{
    ThreeNodeEq eq;
    eq.prepare(sampleRate);
    juce::AudioBuffer<float> output(input);
    runEq(eq, output, nodes);
    return output;
}

} // namespace

// --- Coefficient formulas, checked against closed-form properties of the cookbook sections ---

TEST(ThreeNodeEqCoefficients, BellReachesItsGainAtItsCentreAndUnityFarAway)
{
    for (const auto fs : sampleRates)
        for (const auto gainDb : {-15.0, -6.0, 3.0, 15.0})
            for (const auto q : {0.3, 0.71, 10.0})
            {
                SCOPED_TRACE("fs " + std::to_string(fs) + " gain " + std::to_string(gainDb) + " q " +
                             std::to_string(q));
                const auto c = makeBellCoefficients(1000.0, q, gainDb, fs);
                // The gain at the centre must not depend on Q, which only sets how wide the bell
                // is.
                EXPECT_NEAR(20.0 * std::log10(eqMagnitudeAt(c, 1000.0, fs)), gainDb, 1e-9);
                // Far away means the two ends of the band, 0 Hz and half the sample rate, where a
                // bell must give a factor of 1 whatever its gain.
                EXPECT_NEAR(eqMagnitudeAt(c, 0.0, fs), 1.0, 1e-12);
                EXPECT_NEAR(eqMagnitudeAt(c, fs / 2.0, fs), 1.0, 1e-9);
            }
}

// For these second-order sections the magnitude at the corner equals Q itself: Q 4 gives a peak of
// about +12 dB, Q 0.3 a dip of about -10.5 dB. The far ends must reach exactly pass or stop, which
// for the high-pass means 1 at half the sample rate and 0 at 0 Hz, and the reverse for the
// low-pass.
TEST(ThreeNodeEqCoefficients, PassFiltersHaveUnityPassbandAndQAtTheirCorner)
{
    for (const auto fs : sampleRates)
        for (const auto q : {0.3, 0.71, 4.0, 10.0})
        {
            SCOPED_TRACE("fs " + std::to_string(fs) + " q " + std::to_string(q));
            const auto hp = makeHighPassCoefficients(2000.0, q, fs);
            const auto lp = makeLowPassCoefficients(2000.0, q, fs);
            EXPECT_NEAR(eqMagnitudeAt(hp, 2000.0, fs), q, 1e-9);
            EXPECT_NEAR(eqMagnitudeAt(lp, 2000.0, fs), q, 1e-9);
            EXPECT_NEAR(eqMagnitudeAt(hp, fs / 2.0, fs), 1.0, 1e-9);
            EXPECT_NEAR(eqMagnitudeAt(lp, 0.0, fs), 1.0, 1e-12);
            EXPECT_NEAR(eqMagnitudeAt(hp, 0.0, fs), 0.0, 1e-12);
            EXPECT_NEAR(eqMagnitudeAt(lp, fs / 2.0, fs), 0.0, 1e-9);
        }
}

TEST(ThreeNodeEqCoefficients, NodeClampsFrequencyAndQ)
{
    struct Case
    {
        double fs;
        float requestedHz;
        double effectiveHz;
        float requestedQ;
        double effectiveQ;
    };
    // Frequency is held between 10 Hz and 0.49 of the sample rate, Q between 0.1 and 20. The upper
    // frequency limit moves with the rate: 20000 Hz is kept at 44.1 kHz, where the limit is 21609
    // Hz, but becomes 15680 Hz at 32 kHz. Where Q is in range, the expected value is the same
    // float as the request, so no decimal rounding comes between them.
    const std::vector<Case> cases{
        {44100.0, 25000.0f, 21609.0, 0.71f, 0.71f}, // 0.49 x 44.1 kHz
        {48000.0, 1.0e6f, 23520.0, 0.71f, 0.71f},   {32000.0, 20000.0f, 15680.0, 0.71f, 0.71f},
        {48000.0, 1.0f, 10.0, 0.71f, 0.71f},        {48000.0, -50.0f, 10.0, 0.71f, 0.71f},
        {48000.0, 1000.0f, 1000.0, 0.01f, 0.1},     {48000.0, 1000.0f, 1000.0, 100.0f, 20.0},
        {44100.0, 20000.0f, 20000.0, 10.0f, 10.0f}, // inside both ranges: untouched
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE("fs " + std::to_string(k.fs) + " f " + std::to_string(k.requestedHz) + " q " +
                     std::to_string(k.requestedQ));
        EXPECT_NEAR(clampEqFrequency(k.requestedHz, k.fs), k.effectiveHz, 1e-6);
        EXPECT_NEAR(clampEqQ(k.requestedQ), k.effectiveQ, 1e-6);

        // The clamps above are tested alone; here the node function must apply them too. Its
        // coefficients have to equal those built directly from the effective values, in every
        // mode.
        for (const auto mode : {EqMode::bell, EqMode::highPass, EqMode::lowPass})
        {
            const EqNodeParams node{mode, k.requestedHz, k.requestedQ, 9.0f};
            const auto got = makeEqNodeCoefficients(node, k.fs);
            const auto want =
                mode == EqMode::highPass  ? makeHighPassCoefficients(k.effectiveHz, k.effectiveQ, k.fs)
                : mode == EqMode::lowPass ? makeLowPassCoefficients(k.effectiveHz, k.effectiveQ, k.fs)
                                          : makeBellCoefficients(k.effectiveHz, k.effectiveQ, 9.0, k.fs);
            EXPECT_NEAR(got.b0, want.b0, 1e-9);
            EXPECT_NEAR(got.b1, want.b1, 1e-9);
            EXPECT_NEAR(got.b2, want.b2, 1e-9);
            EXPECT_NEAR(got.a1, want.a1, 1e-9);
            EXPECT_NEAR(got.a2, want.a2, 1e-9);
        }
    }
}

TEST(ThreeNodeEqCoefficients, CurveIsTheProductOfTheNodesWithTheMiddleOneABell)
{
    const double fs = 48000.0;
    Nodes nodes{highPass(80.0f, 0.71f), bell(1000.0f, 2.0f, 6.0f), lowPass(9000.0f, 1.5f)};
    nodes[1].mode = EqMode::lowPass; // must be ignored

    for (const auto f : {30.0, 80.0, 700.0, 1000.0, 5000.0, 12000.0})
    {
        // The middle factor is built as a fresh bell instead of being taken from nodes[1], whose
        // mode now says low-pass. If the curve honoured that mode, the product would no longer
        // match.
        const auto expected = eqNodeMagnitude(nodes[0], f, fs) *
                              eqNodeMagnitude(bell(1000.0f, 2.0f, 6.0f), f, fs) *
                              eqNodeMagnitude(nodes[2], f, fs);
        EXPECT_NEAR(eqCurveMagnitude(nodes, f, fs), expected, 1e-12) << f;
    }
    // At 1000 Hz the outer nodes are well inside their passbands and add less than 0.1 dB, so the
    // bell's 6 dB must show almost unchanged.
    EXPECT_NEAR(20.0 * std::log10(eqCurveMagnitude(nodes, 1000.0, fs)), 6.0, 0.2);
}

// --- The audio path ---

TEST(ThreeNodeEq, ZeroDecibelBellsAreTransparent)
{
    // The three nodes sit at the full, half and quarter frequency. The last entry therefore asks
    // for 90000, 45000 and 22500 Hz, so at 48 kHz, for one, the first two also go through the
    // clamp at 23520 Hz.
    const std::vector<std::pair<float, float>> settings{{20.0f, 0.3f},    {100.0f, 0.71f},  {1000.0f, 10.0f},
                                                        {12000.0f, 2.0f}, {20000.0f, 5.0f}, {90000.0f, 0.5f}};

    for (const auto fs : sampleRates)
        for (const auto& [hz, q] : settings)
        {
            SCOPED_TRACE("fs " + std::to_string(fs) + " f " + std::to_string(hz) + " q " + std::to_string(q));
            const Nodes nodes{bell(hz, q, 0.0f), bell(hz * 0.5f, q, 0.0f), bell(hz * 0.25f, q, 0.0f)};
            const auto input = uniformNoise(2, 4000, 7);
            EXPECT_LE(maxAbsDifference(filtered(nodes, fs, input), input), 1e-6f);
        }
}

TEST(ThreeNodeEq, PassNodesIgnoreGain)
{
    const auto input = uniformNoise(2, 3000, 11);
    for (const auto fs : sampleRates)
        for (const auto mode : {EqMode::highPass, EqMode::lowPass})
        {
            SCOPED_TRACE("fs " + std::to_string(fs) + " mode " + std::to_string(mode));
            auto withGain = [&](float gainDb)
            {
                // The middle bell stays flat, so a change in the output can only come from the
                // gain given to the two pass nodes.
                const Nodes nodes{EqNodeParams{mode, 400.0f, 3.0f, gainDb}, bell(1000.0f, 0.71f, 0.0f),
                                  EqNodeParams{mode, 6000.0f, 0.5f, gainDb}};
                return filtered(nodes, fs, input);
            };
            const auto reference = withGain(0.0f);
            EXPECT_TRUE(bitwiseEqual(withGain(-15.0f), reference));
            EXPECT_TRUE(bitwiseEqual(withGain(15.0f), reference));
            EXPECT_GT(maxAbsDifference(reference, input), 0.05f); // the nodes do filter
        }
}

TEST(ThreeNodeEq, FrequencyAboveTheLimitActsAtTheLimit)
{
    struct Case
    {
        double fs;
        float requestedHz;
    };
    // The requests run from just above the limit (21700 against 21609 Hz) to far above it. The
    // 20000 Hz at 32 kHz lies even beyond half the sample rate.
    const std::vector<Case> cases{
        {44100.0, 21700.0f}, {44100.0, 20000.0f * 4.0f}, {32000.0, 20000.0f}, {48000.0, 30000.0f}};

    const auto input = uniformNoise(1, 3000, 3);
    for (const auto& k : cases)
        for (const auto mode : {EqMode::bell, EqMode::highPass, EqMode::lowPass})
        {
            SCOPED_TRACE("fs " + std::to_string(k.fs) + " f " + std::to_string(k.requestedHz) + " mode " +
                         std::to_string(mode));
            auto at = [&](float hz)
            {
                // A high Q and a strong gain make the outcome sensitive to where the node really
                // sits.
                const Nodes nodes{EqNodeParams{mode, hz, 4.0f, 12.0f}, bell(1000.0f, 0.71f, 0.0f),
                                  bell(8000.0f, 0.71f, 0.0f)};
                return filtered(nodes, k.fs, input);
            };
            // The limit is rounded to float here because node frequencies are floats. It may miss
            // the exact limit by a hair, hence a small tolerance below and no bitwise check.
            const auto limitHz = static_cast<float>(0.49 * k.fs);
            const auto atLimit = at(limitHz);
            EXPECT_LE(maxAbsDifference(at(k.requestedHz), atLimit), 1e-5f);
            // A little lower is audibly different, so the comparison above means something.
            EXPECT_GT(maxAbsDifference(at(limitHz * 0.9f), atLimit), 1e-2f);
        }
}

TEST(ThreeNodeEq, MiddleNodeIsAlwaysABellAndUnknownModesAreBells)
{
    const auto input = uniformNoise(2, 2000, 5);
    const double fs = 48000.0;

    // At 0 dB a bell changes nothing, while a real high-pass at 5000 Hz would remove much of the
    // noise. Output equal to the input thus proves that the mode was ignored.
    auto middleAsHighPass = flatNodes();
    middleAsHighPass[1].mode = EqMode::highPass;
    middleAsHighPass[1].frequencyHz = 5000.0f;
    EXPECT_LE(maxAbsDifference(filtered(middleAsHighPass, fs, input), input), 1e-6f);

    // The outer bells have gain, so an odd mode that switched its node off would not pass for a
    // bell.
    const Nodes bells{bell(200.0f, 1.0f, 6.0f), bell(1000.0f, 0.71f, 0.0f), bell(5000.0f, 2.0f, -9.0f)};
    const auto reference = filtered(bells, fs, input);
    for (const auto oddMode : {-1, 3, 7, 1000})
    {
        auto odd = bells;
        odd[0].mode = oddMode;
        odd[2].mode = oddMode;
        EXPECT_TRUE(bitwiseEqual(filtered(odd, fs, input), reference)) << oddMode;
    }
}

// Steady-state sine amplitudes through the EQ match the analytic curve of its three nodes.
TEST(ThreeNodeEq, SinesFollowTheAnalyticResponse)
{
    const std::vector<Nodes> setups{
        {bell(100.0f, 0.71f, 12.0f), bell(1000.0f, 2.0f, -9.0f), bell(8000.0f, 0.71f, 6.0f)},
        {highPass(200.0f, 0.71f), bell(1000.0f, 4.0f, 15.0f), lowPass(5000.0f, 2.0f)},
        {lowPass(300.0f, 10.0f), bell(3000.0f, 0.3f, -15.0f), highPass(50.0f, 0.5f)},
        {highPass(20000.0f, 1.0f), bell(40.0f, 2.0f, 15.0f), lowPass(30000.0f, 0.71f)},
    };
    // Multiples of 5 Hz: a 0.2 s window holds whole cycles at every rate.
    const std::vector<double> frequencies{20.0, 60.0, 200.0, 300.0, 1000.0, 3000.0, 9000.0, 16000.0};
    constexpr double amplitude = 0.25;

    for (const auto fs : sampleRates)
        for (size_t s = 0; s < setups.size(); ++s)
            for (const auto f : frequencies)
            {
                SCOPED_TRACE("fs " + std::to_string(fs) + " setup " + std::to_string(s) + " f " +
                             std::to_string(f));
                // Half a second lets the start-up transient die away, so that only the steady sine
                // is measured.
                const auto settle = static_cast<int>(0.5 * fs);
                // Rounded, not truncated: 0.2 times the rate can land just below a whole number in
                // floating point, and losing a sample would break the whole cycles.
                const auto window = static_cast<int>(std::lround(0.2 * fs));
                juce::AudioBuffer<float> buffer(1, settle + window);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(0, i, static_cast<float>(amplitude * std::sin(2.0 * pi * f * i / fs)));

                ThreeNodeEq eq;
                eq.prepare(fs);
                runEq(eq, buffer, setups[s]);

                double inPhase = 0.0;
                double quadrature = 0.0;
                for (int i = settle; i < settle + window; ++i)
                {
                    // The phase counts from sample 0, as in the generator, and not from the start
                    // of the window.
                    const auto phase = 2.0 * pi * f * i / fs;
                    inPhase += buffer.getSample(0, i) * std::sin(phase);
                    quadrature += buffer.getSample(0, i) * std::cos(phase);
                }
                // Over whole cycles each sum is half the window times one component of the output,
                // and hypot joins the two whatever the phase shift. With a gain of 2 the output
                // amplitude is 0.5, so 8820 samples sum to 2205, and 2 * 2205 / 8820 / 0.25 gives
                // 2 again.
                const auto measured = 2.0 * std::hypot(inPhase, quadrature) / window / amplitude;
                const auto expected = eqCurveMagnitude(setups[s], f, fs);
                const auto expectedDb = 20.0 * std::log10(expected);
                // Deep in a stop band, rounding and leftovers weigh too much for a comparison in
                // dB. There it is enough that the output stays below -60 dB.
                if (expectedDb > -80.0)
                    EXPECT_NEAR(20.0 * std::log10(measured), expectedDb, 0.05);
                else
                    EXPECT_LT(measured, 1e-3);
            }
}

TEST(ThreeNodeEq, SlicingTheBlockDoesNotChangeTheResult)
{
    const Nodes nodes{highPass(120.0f, 4.0f), bell(900.0f, 8.0f, 12.0f), lowPass(4000.0f, 6.0f)};
    const auto input = uniformNoise(2, 3000, 21);
    const auto whole = filtered(nodes, 44100.0, input);

    // With slices of 1 each sample relies on memory carried over from the call before. Slices of 7
    // leave a short last one of 4 samples. The whole run is itself cut at 1024, so the slice edges
    // fall in different places.
    for (const auto slice : {1, 7, 64, 1000})
    {
        ThreeNodeEq eq;
        eq.prepare(44100.0);
        juce::AudioBuffer<float> sliced(input);
        runEq(eq, sliced, nodes, slice);
        EXPECT_TRUE(bitwiseEqual(sliced, whole)) << slice;
    }
}

TEST(ThreeNodeEq, MemoriesSurviveSettingChangesAndPrepareClearsThem)
{
    // Only the first node's frequency changes, from 100 to 120 Hz. Its high Q and gain make it
    // ring long enough to be heard in the silence that follows.
    const Nodes before{bell(100.0f, 10.0f, 15.0f), bell(1000.0f, 0.71f, 0.0f), bell(8000.0f, 0.71f, 0.0f)};
    const Nodes after{bell(120.0f, 10.0f, 15.0f), bell(1000.0f, 0.71f, 0.0f), bell(8000.0f, 0.71f, 0.0f)};
    const auto loud = uniformNoise(2, 2048, 9);
    juce::AudioBuffer<float> silence(2, 512);

    ThreeNodeEq eq;
    eq.prepare(48000.0);
    auto first = loud;
    runEq(eq, first, before);
    auto ringing = silence;
    // A new JUCE buffer of a given size has undefined samples, so the copy is silent only once it
    // has been cleared.
    ringing.clear();
    runEq(eq, ringing, after);
    // The resonance of the earlier setting rings on into the new one.
    EXPECT_GT(ringing.getMagnitude(0, 512), 1e-3f);

    // The same instance is prepared again with nothing else reset. Zero input through empty
    // memories gives exact zeros, so any remnant of the ringing would fail the check.
    eq.prepare(48000.0);
    auto cleared = silence;
    cleared.clear();
    runEq(eq, cleared, after);
    EXPECT_EQ(cleared.getMagnitude(0, 512), 0.0f);
}

TEST(ThreeNodeEq, MonoBlockUsesOnlyChannelZeroMemories)
{
    const Nodes nodes{bell(100.0f, 10.0f, 15.0f), bell(1000.0f, 4.0f, 9.0f), lowPass(3000.0f, 5.0f)};
    const double fs = 48000.0;
    const auto mono = uniformNoise(1, 1024, 1);
    const auto stereo = uniformNoise(2, 1024, 2);

    // The same instance runs the mono block first and the stereo block second, without a prepare
    // between them, so what the mono run left in either channel shows in the stereo output.
    ThreeNodeEq eq;
    eq.prepare(fs);
    auto monoOut = mono;
    runEq(eq, monoOut, nodes);
    auto stereoOut = stereo;
    runEq(eq, stereoOut, nodes);

    // Channel 1 starts fresh; channel 0 continues the mono run.
    ThreeNodeEq fresh;
    fresh.prepare(fs);
    auto freshStereo = stereo;
    runEq(fresh, freshStereo, nodes);
    EXPECT_EQ(std::memcmp(stereoOut.getReadPointer(1), freshStereo.getReadPointer(1), sizeof(float) * 1024),
              0);

    ThreeNodeEq channelZero;
    channelZero.prepare(fs);
    // Mono noise followed by the stereo block's channel 0, as one signal. Its second half is what
    // channel 0 must produce if its memory went on from the mono run.
    juce::AudioBuffer<float> joined(1, 2048);
    joined.copyFrom(0, 0, mono, 0, 0, 1024);
    joined.copyFrom(0, 1024, stereo, 0, 0, 1024);
    runEq(channelZero, joined, nodes);
    EXPECT_EQ(std::memcmp(stereoOut.getReadPointer(0), joined.getReadPointer(0, 1024), sizeof(float) * 1024),
              0);
    // And the continued channel is not what a fresh start gives.
    EXPECT_NE(std::memcmp(stereoOut.getReadPointer(0), freshStereo.getReadPointer(0), sizeof(float) * 1024),
              0);
}

TEST(ThreeNodeEq, OnlyTheFirstTwoChannelsAreFiltered)
{
    const Nodes nodes{bell(100.0f, 1.0f, 12.0f), bell(1000.0f, 1.0f, 12.0f), bell(8000.0f, 1.0f, 12.0f)};
    const auto input = uniformNoise(3, 1024, 4);
    const auto output = filtered(nodes, 48000.0, input);
    // The third channel must come out with the same bytes it went in with. The check after it
    // shows that the EQ did filter this block, so the match is not due to an idle EQ.
    EXPECT_EQ(std::memcmp(output.getReadPointer(2), input.getReadPointer(2), sizeof(float) * 1024), 0);
    EXPECT_GT(maxAbsDifference(output, input), 0.1f);
}
