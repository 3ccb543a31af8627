#include "dsp/ReverbStage.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
using AudioTestHelpers::allReverbTypes;
using AudioTestHelpers::bitwiseEqual;
using AudioTestHelpers::sampleRates;

PostChainParams reverbParams(std::int32_t type, float size = 0.5f, float damping = 0.5f, float mix = 1.0f)
{
    PostChainParams p;
    p.reverbOn = true;
    p.reverbType = type;
    p.reverbSize = size;
    p.reverbDamping = damping;
    p.reverbMix = mix;
    return p;
}

int samplesOf(double fs, double seconds)
{
    return static_cast<int>(std::lround(fs * seconds));
}

// Runs the stage over [start, end) in slices of at most 1024 samples, as the processor does.
void run(ReverbStage& stage, juce::AudioBuffer<float>& buffer, const PostChainParams& params, int start = 0,
         int end = -1)
{
    if (end < 0)
        end = buffer.getNumSamples();
    for (int pos = start; pos < end; pos += maxSubBlock)
    {
        const auto length = juce::jmin(maxSubBlock, end - pos);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, length);
        stage.process(view, params);
    }
}

juce::AudioBuffer<float> processed(double fs, const juce::AudioBuffer<float>& input,
                                   const PostChainParams& params)
{
    ReverbStage stage;
    stage.prepare(fs);
    juce::AudioBuffer<float> output(input);
    run(stage, output, params);
    return output;
}

// Noise of peak `level` over [start, end); the first sample sits at full level so envelopes start there.
void addNoise(juce::AudioBuffer<float>& buffer, int start, int end, float level, juce::int64 seed)
{
    juce::Random random(seed);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            buffer.setSample(c, i, i == start ? level : level * (2.0f * random.nextFloat() - 1.0f));
}

juce::AudioBuffer<float> silence(int channels, int samples)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    return buffer;
}

// The stage's wet part divided by its wet gain: what the reverb contributed after tone and gate.
std::vector<float> wetOf(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input,
                         int channel, float mix)
{
    const auto dryGain = 1.0f - 0.3f * mix;
    const auto wetGain = 0.6f * mix;
    std::vector<float> wet(static_cast<size_t>(output.getNumSamples()));
    for (int i = 0; i < output.getNumSamples(); ++i)
        wet[static_cast<size_t>(i)] =
            (output.getSample(channel, i) - input.getSample(channel, i) * dryGain) / wetGain;
    return wet;
}

// An independent model of the wet path before the gate: the framework reverb with the character's settings,
// "Hall" fed 25 ms late and low-passed at 6 kHz, "Plate" high-passed at 180 Hz.
std::vector<float> modelWet(std::int32_t type, float size, float damping, double fs,
                            const juce::AudioBuffer<float>& input, int channel)
{
    juce::dsp::Reverb engine;
    engine.setParameters(ReverbStage::engineSettings(type, size, damping));
    engine.prepare({fs, 1024, 2});

    juce::AudioBuffer<float> wet(input.getNumChannels(), input.getNumSamples());
    wet.clear();
    const auto lag =
        type == ReverbType::hall ? static_cast<int>(std::floor(0.025f * static_cast<float>(fs))) : 0;
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = lag; i < input.getNumSamples(); ++i)
            wet.setSample(c, i, input.getSample(c, i - lag));

    for (int pos = 0; pos < wet.getNumSamples(); pos += 1024)
    {
        const auto length = juce::jmin(1024, wet.getNumSamples() - pos);
        juce::dsp::AudioBlock<float> block(wet.getArrayOfWritePointers(),
                                           static_cast<size_t>(wet.getNumChannels()),
                                           static_cast<size_t>(pos), static_cast<size_t>(length));
        engine.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    std::vector<float> out(static_cast<size_t>(wet.getNumSamples()));
    const auto fsf = static_cast<float>(fs);
    const auto cutoff = type == ReverbType::plate ? 180.0f : 6000.0f;
    const auto coefficient = 1.0f - std::exp(-twoPi * cutoff / fsf);
    auto lowpass = 0.0f;
    for (int i = 0; i < wet.getNumSamples(); ++i)
    {
        const auto w = wet.getSample(channel, i);
        lowpass += (w - lowpass) * coefficient;
        out[static_cast<size_t>(i)] =
            type == ReverbType::plate ? w - lowpass : (type == ReverbType::hall ? lowpass : w);
    }
    return out;
}

// Least-squares gain of `wet` against `model` over [start, start + length).
float gainOver(const std::vector<float>& wet, const std::vector<float>& model, int start, int length)
{
    double cross = 0.0;
    double energy = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        cross += static_cast<double>(wet[static_cast<size_t>(i)]) * model[static_cast<size_t>(i)];
        energy += static_cast<double>(model[static_cast<size_t>(i)]) * model[static_cast<size_t>(i)];
    }
    return static_cast<float>(cross / energy);
}

float peakOver(const std::vector<float>& signal, int start, int end)
{
    auto peak = 0.0f;
    for (int i = start; i < end; ++i)
        peak = juce::jmax(peak, std::abs(signal[static_cast<size_t>(i)]));
    return peak;
}

std::string describe(double fs, std::int32_t type, float size = 0.0f)
{
    return "fs " + std::to_string(fs) + " type " + std::to_string(type) + " size " + std::to_string(size);
}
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
        EXPECT_EQ(settings.dryLevel, 0.0f);
        EXPECT_EQ(settings.width, 1.0f);
        EXPECT_EQ(settings.freezeMode, 0.0f);
    }
}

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
        EXPECT_GT(peakOver(full, 0, 9000), 0.05f);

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
                    const auto model = modelWet(type, size, damping, fs, input, c);
                    // The gates open over a few milliseconds: compare once "Gated" is fully open, and fit
                    // the ramp of "NonLinear" (55 ms into its decay, trailed by the 5 ms smoothing).
                    const auto from = type == ReverbType::gated       ? start + samplesOf(fs, 0.1)
                                      : type == ReverbType::nonLinear ? start + samplesOf(fs, 0.05)
                                                                      : 0;
                    const auto to = type == ReverbType::nonLinear ? start + samplesOf(fs, 0.06) : length;
                    auto worst = 0.0f;
                    for (int i = from; i < to; ++i)
                        worst = juce::jmax(
                            worst, std::abs(wet[static_cast<size_t>(i)] - model[static_cast<size_t>(i)]));
                    EXPECT_GT(peakOver(model, from, to), 0.01f);
                    if (type == ReverbType::nonLinear)
                        EXPECT_NEAR(gainOver(wet, model, from, to - from), 1.0f - 0.055f / (0.15f + size),
                                    0.02f);
                    else
                        EXPECT_LT(worst, 1e-4f);
                }
            }
}

TEST(ReverbStage, PlateWetCarriesNoDc)
{
    const double fs = 48000.0;
    const auto start = samplesOf(fs, 0.02);
    const auto length = samplesOf(fs, 1.5);
    auto input = silence(2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(input.getWritePointer(c, start), 0.5f, length - start);

    const auto tail = samplesOf(fs, 0.2);
    auto meanOf = [&](std::int32_t type)
    {
        const auto wet = wetOf(processed(fs, input, reverbParams(type, 0.5f, 0.5f, 1.0f)), input, 0, 1.0f);
        double sum = 0.0;
        for (int i = length - tail; i < length; ++i)
            sum += wet[static_cast<size_t>(i)];
        return sum / tail;
    };
    const auto gatedMean = meanOf(ReverbType::gated); // no tone filter: the reverb passes DC
    EXPECT_GT(std::abs(gatedMean), 0.1);
    EXPECT_LT(std::abs(meanOf(ReverbType::plate)), 0.01 * std::abs(gatedMean));
}

TEST(ReverbStage, HallIsPreDelayedBy25Milliseconds)
{
    const std::vector<std::pair<double, int>> cases{
        {22050.0, 551}, {44100.0, 1102}, {48000.0, 1200}, {96000.0, 2400}};
    for (const auto& [fs, preDelay] : cases)
    {
        SCOPED_TRACE(fs);
        auto input = silence(2, samplesOf(fs, 0.2));
        input.setSample(0, 0, 1.0f);
        input.setSample(1, 0, 1.0f);

        auto onset = [&, rate = fs](std::int32_t type)
        {
            const auto output = processed(rate, input, reverbParams(type, 0.5f, 0.5f, 1.0f));
            for (int i = 1; i < output.getNumSamples(); ++i)
                if (output.getSample(0, i) != 0.0f)
                    return i;
            return -1;
        };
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
        for (const auto change : {true, false})
        {
            ReverbStage stage;
            stage.prepare(fs);
            auto buffer = silence(2, total);
            addNoise(buffer, 0, loud, 0.5f, 4);
            run(stage, buffer, reverbParams(from), 0, loud);
            run(stage, buffer, reverbParams(change ? to : from), loud, total);
            const auto tailPeak = buffer.getMagnitude(loud, total - loud);
            if (change)
                EXPECT_EQ(tailPeak, 0.0f);
            else
                EXPECT_GT(tailPeak, 1e-3f); // without the change the tail rings on
        }
    }
}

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
    const auto check = samplesOf(fs, 0.001);

    for (const auto& k : changes)
    {
        SCOPED_TRACE(k.name);
        ReverbStage stage;
        stage.prepare(fs);
        auto buffer = silence(2, loud + check);
        addNoise(buffer, 0, loud, 0.5f, 5);
        const auto before =
            k.after.reverbType == 7 ? reverbParams(ReverbType::gated) : reverbParams(ReverbType::plate);
        run(stage, buffer, before, 0, loud);
        run(stage, buffer, k.after, loud, loud + check);
        EXPECT_GT(buffer.getMagnitude(loud, check), 1e-3f);
    }
}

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
            const auto decay = std::exp(-1.0f / (0.02f * fsf));
            auto envelope = 0.5f;
            auto lastAbove = burstEnd - 1;
            while (envelope * decay > 0.03f)
            {
                envelope *= decay;
                ++lastAbove;
            }
            const auto hold = static_cast<int>(std::ceil((0.08f + 0.6f * size) * fsf));
            const auto shut = lastAbove + hold;
            const auto ms = samplesOf(fs, 0.001);

            for (int at = burstEnd; at + ms <= shut - ms; at += ms)
                ASSERT_GT(gainOver(wet, model, at, ms), 0.999f) << "open at " << at - burstEnd;
            // 5 ms smoothing: about 1/e five milliseconds after the hold ends.
            EXPECT_NEAR(gainOver(wet, model, shut + 5 * ms - ms / 2, ms), std::exp(-1.0f), 0.02f);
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
            const auto decay = (0.15f + size) * static_cast<float>(fs);
            const auto length = start + static_cast<int>(decay) + samplesOf(fs, 0.3);
            auto input = silence(2, length);
            addNoise(input, start, length, 0.5f, 8);

            const auto wet = wetOf(
                processed(fs, input, reverbParams(ReverbType::nonLinear, size, 0.5f, 1.0f)), input, 0, 1.0f);
            const auto model = modelWet(ReverbType::nonLinear, size, 0.5f, fs, input, 0);
            const auto ms = samplesOf(fs, 0.001);
            // The 5 ms smoothing trails the falling ramp by about 5 ms, so it sits a little above it.
            const auto lag = 0.005f * static_cast<float>(fs) / decay;

            for (const auto fraction : {0.25f, 0.5f, 0.75f})
            {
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
            juce::FloatVectorOperations::fill(input.getWritePointer(loudChannel), 0.5f, length);

            const auto output = processed(fs, input, reverbParams(type, 0.5f, 0.5f, 1.0f));
            // The engine spreads either input over both outputs, so both wet channels open.
            for (int c = 0; c < 2; ++c)
                EXPECT_GT(peakOver(wetOf(output, input, c, 1.0f), 0, length), 1e-3f) << c;
        }
}

TEST(ReverbStage, MonoBlocksUseTheMonoReverb)
{
    // The stereo engine feeds L + R into its left tank, the mono one just the sample: with L = R the mono
    // wet is half the stereo left wet.
    const double fs = 48000.0;
    auto stereo = silence(2, 6000);
    addNoise(stereo, 0, 6000, 0.5f, 11);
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
    EXPECT_EQ(std::memcmp(output.getReadPointer(2), input.getReadPointer(2), sizeof(float) * 3000), 0);
    EXPECT_FALSE(bitwiseEqual(output, input));
}

TEST(ReverbStage, LongBlocksMatchSlicedOnes)
{
    for (const auto type : allReverbTypes)
    {
        SCOPED_TRACE(type);
        auto input = silence(2, 3000);
        addNoise(input, 0, 1500, 0.5f, 13);
        ReverbStage whole;
        whole.prepare(44100.0);
        auto once = input;
        whole.process(once, reverbParams(type));
        EXPECT_TRUE(bitwiseEqual(once, processed(44100.0, input, reverbParams(type))));
    }
}
