#include "dsp/MaskFilter.h"
#include "dsp/MaskRowAxis.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>

using namespace TestSupport;

namespace
{
constexpr double rate48k = 48000.0;

// The amplitude of one frequency in x[begin, end), by correlation.
double amplitudeAt(const std::vector<float>& x, size_t begin, size_t end, double frequency)
{
    double re = 0.0;
    double im = 0.0;
    for (auto i = begin; i < end; ++i)
    {
        const auto phase =
            2.0 * juce::MathConstants<double>::pi * frequency * static_cast<double>(i) / rate48k;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(end - begin);
}

// The plug-in at a resolution, playing a picture, through 512-sample blocks at 48 kHz.
Signal playAt(Resolution resolution, const juce::MemoryBlock& picture, const Signal& input,
              FakePlayHead* head = nullptr, int* latency = nullptr)
{
    TessarineProcessor p;
    setParameter(p, "resolution", static_cast<float>(resolution));
    EXPECT_EQ(p.loadPicture(picture, "picture.png"), "");
    EXPECT_TRUE(p.waitForMask(5000));
    prepare(p, rate48k);
    if (latency != nullptr)
        *latency = p.getLatencySamples();
    return process(p, input, {512}, head);
}

int latencyOf(Resolution resolution)
{
    TessarineProcessor p;
    setParameter(p, "resolution", static_cast<float>(resolution));
    prepare(p, rate48k);
    return p.getLatencySamples();
}

// Every resolution is a pure delay of one frame when no picture is loaded: unity overlap-add, whatever the
// host's blocks; and the host is told that frame plus the limiter's look-ahead.
TEST(ResolutionTest, EveryFrameSizeReconstructsItsInputOneFrameLater)
{
    const int limiterLookAhead = latencyOf(Resolution::standard) - 2048;
    ASSERT_EQ(limiterLookAhead, 48);
    for (const auto resolution :
         {Resolution::tight, Resolution::standard, Resolution::fine, Resolution::ultra})
    {
        const auto order = resolutionOrders[static_cast<size_t>(resolution)];
        EXPECT_EQ(latencyOf(resolution), (1 << order) + limiterLookAhead);
        for (const int block : {1, 97, 512, 1024})
        {
            SCOPED_TRACE("frame " + std::to_string(1 << order) + ", block " + std::to_string(block));
            MaskFilter filter(order);
            filter.prepare(rate48k);
            ASSERT_EQ(filter.latency(), 1 << order);
            ASSERT_EQ(filter.hopSize(), (1 << order) / 4);
            const auto input = makeNoise(2, 3 * (1 << order) + 777, 0.5f, 3);
            auto output = input;
            ScanClock clock;
            for (int done = 0; done < static_cast<int>(input[0].size()); done += block)
            {
                const auto n = std::min(block, static_cast<int>(input[0].size()) - done);
                float* channels[]{output[0].data() + done, output[1].data() + done};
                filter.process(channels, 2, n, nullptr, 0, 1.0f, clock, 0);
            }
            double worst = 0.0;
            for (size_t c = 0; c < 2; ++c)
                for (auto i = static_cast<size_t>(filter.latency()); i < input[c].size(); ++i)
                    worst = std::max(worst, std::abs(static_cast<double>(output[c][i]) -
                                                     input[c][i - static_cast<size_t>(filter.latency())]));
            EXPECT_LT(worst, 1.0e-5);
        }
    }
}

// A bass line painted in the lowest rows: four white rows around 41 Hz, everything else black, in Gate mode.
// At the standard frame no bin lands on those rows and a 41 Hz + 55 Hz tone is silenced; the finest frame
// lets 41 Hz through and still keeps 55 Hz out.
TEST(ResolutionTest, TheFinestFrameHearsRowsTheStandardOneCannot)
{
    std::vector<int> open;
    for (int row = 0; row < 120; ++row)
    {
        const auto hz = 30.0 * std::pow(MaskRowAxis::highestHz / 30.0, row / 119.0);
        if (hz > 36.0 && hz < 45.0)
            open.push_back(row);
    }
    ASSERT_EQ(open.size(), 4u);
    const auto picture = makePicture(160, 120,
                                     [&](juce::Graphics& g)
                                     {
                                         g.setColour(juce::Colours::white);
                                         for (const auto row : open)
                                             g.fillRect(0, 119 - row, 160, 1);
                                     });
    auto input = makeSine(2, 4 * 48000, 41.0, rate48k, 0.25f);
    const auto bass = makeSine(2, 4 * 48000, 55.0, rate48k, 0.25f);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
            input[c][i] += bass[c][i];

    struct Heard
    {
        double at41;
        double at55;
        float peak;
    };
    const auto play = [&](Resolution resolution)
    {
        const auto out = playAt(resolution, picture, input);
        float peak = 0.0f;
        for (size_t i = 48000; i < out[0].size(); ++i)
            peak = std::max(peak, std::abs(out[0][i]));
        return Heard{amplitudeAt(out[0], 96000, out[0].size(), 41.0),
                     amplitudeAt(out[0], 96000, out[0].size(), 55.0), peak};
    };

    const auto standard = play(Resolution::standard);
    EXPECT_EQ(standard.peak, 0.0f) << "no bin of a 2048-sample frame lies on those rows";

    const auto ultra = play(Resolution::ultra);
    const auto db = [](double amplitude) { return 20.0 * std::log10(amplitude / 0.25); };
    EXPECT_GT(db(ultra.at41), -6.0) << "41 Hz at Ultra";
    EXPECT_LT(db(ultra.at55), -20.0) << "55 Hz at Ultra";
}

// A sixteenth-note gate at 174 BPM (alternate sixteenths white and black across a one-bar cycle) opens and
// closes more sharply with the short frame than with the standard one.
TEST(ResolutionTest, TheShortFrameGatesSixteenthsMoreSharply)
{
    const auto picture = makePicture(160, 120,
                                     [](juce::Graphics& g)
                                     {
                                         g.setColour(juce::Colours::white);
                                         for (int sixteenth = 0; sixteenth < 16; sixteenth += 2)
                                             g.fillRect(sixteenth * 10, 0, 10, 120);
                                     });
    constexpr double bpm = 174.0;
    const auto sixteenth = 60.0 / bpm / 4.0 * rate48k;
    const auto input = makeSine(2, static_cast<int>(sixteenth * 16 * 4), 1000.0, rate48k, 0.3f);

    const auto contrastDb = [&](Resolution resolution)
    {
        FakePlayHead head;
        head.bpm = bpm;
        int reported = 0;
        const auto out = playAt(resolution, picture, input, &head, &reported);
        const auto latency = static_cast<size_t>(reported);
        double on = 0.0;
        double off = 0.0;
        for (int k = 16; k < 16 * 4 - 1; ++k) // from the second bar
        {
            const auto begin = static_cast<size_t>((k + 0.25) * sixteenth) + latency;
            const auto end = static_cast<size_t>((k + 0.75) * sixteenth) + latency;
            (k % 2 == 0 ? on : off) += rms(out[0], begin, end);
        }
        return 20.0 * std::log10(on / std::max(off, 1.0e-9));
    };
    const auto tight = contrastDb(Resolution::tight);
    const auto standard = contrastDb(Resolution::standard);
    EXPECT_GT(standard, 6.0) << "the gate works at all";
    EXPECT_GT(tight, standard + 3.0) << "tight " << tight << " dB, standard " << standard << " dB";
}

// Changing the resolution while a tone plays: no NaN, no click (nothing above -40 dBFS once the tone itself
// is filtered out), the new latency reported, and the tone back at full level after the change.
TEST(ResolutionTest, AChangeWhilePlayingFadesOutAndBackInWithoutAClick)
{
    TessarineProcessor p;
    prepare(p, rate48k);
    const auto input = makeSine(2, 48000, 220.0, rate48k, 0.5f);
    const Resolution changes[]{Resolution::ultra, Resolution::tight, Resolution::fine, Resolution::standard};

    std::vector<float> out;
    juce::MidiBuffer midi;
    int change = 0;
    for (int round = 0; round < 5; ++round)
    {
        if (round > 0)
            setParameter(p, "resolution", static_cast<float>(changes[change++]));
        for (int done = 0; done < 48000; done += 480)
        {
            juce::AudioBuffer<float> buffer(2, 480);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, 480);
            p.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 480);
        }
        p.reportLatency();
        const auto expected = round == 0 ? Resolution::standard : changes[change - 1];
        EXPECT_EQ(p.getLatencySamples(), latencyOf(expected));
        // Settled again: the tone plays at its level in the last 0.2 s of the round.
        const auto end = out.size();
        EXPECT_NEAR(rms(out, end - 9600, end), 0.5 / std::sqrt(2.0), 0.01) << "round " << round;
    }

    for (const auto x : out)
        ASSERT_TRUE(std::isfinite(x));
    // What is left above 3 kHz is click: a 220 Hz tone, faded smoothly, has nothing there.
    juce::dsp::IIR::Filter<float> highPass[3];
    for (auto& f : highPass)
        f.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass(rate48k, 3000.0);
    float worst = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        auto x = out[i];
        for (auto& f : highPass)
            x = f.processSample(x);
        if (i > 4800)
            worst = std::max(worst, std::abs(x));
    }
    EXPECT_LT(juce::Decibels::gainToDecibels(worst), -40.0f);
}
// A render prepares only the frame size it plays and leaves the echo line's pages untaken; neither may change
// a sample. Played offline and in real time, with the echo on and a change of resolution on the way, both
// give the same bits. Back in real time without a new prepare, a size that was never made is not made on the
// audio thread: the filter stays at its size.
TEST(ResolutionTest, AnOfflineRenderPlaysWhatRealTimePlaysWhilePreparingOnlyWhatItUses)
{
    const auto picture = makePicture(32, 24, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
    const auto input = makeNoise(2, 48000, 0.3f, 5);
    const auto play = [&](bool offline)
    {
        TessarineProcessor p;
        setParameter(p, "fx_delay_on", 1.0f);
        EXPECT_EQ(p.loadPicture(picture, "picture.png"), "");
        EXPECT_TRUE(p.waitForMask(5000));
        p.setNonRealtime(offline);
        prepare(p, rate48k);
        std::vector<float> out;
        juce::MidiBuffer midi;
        for (int done = 0; done < 48000; done += 480)
        {
            if (done == 9600)
                setParameter(p, "resolution", static_cast<float>(Resolution::fine));
            juce::AudioBuffer<float> buffer(2, 480);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, 480);
            p.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + 480);
        }
        p.reportLatency();
        EXPECT_EQ(p.getLatencySamples(), latencyOf(Resolution::fine)) << (offline ? "offline" : "real time");
        return out;
    };
    const auto realTime = play(false);
    const auto offline = play(true);
    ASSERT_EQ(offline.size(), realTime.size());
    EXPECT_EQ(std::memcmp(offline.data(), realTime.data(), offline.size() * sizeof(float)), 0);

    TessarineProcessor p;
    p.setNonRealtime(true);
    prepare(p, rate48k);
    p.setNonRealtime(false);
    setParameter(p, "resolution", static_cast<float>(Resolution::ultra));
    juce::MidiBuffer midi;
    size_t allocations = 0;
    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> buffer(2, 480);
        buffer.clear();
        AllocationCounter counter;
        p.processBlock(buffer, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
}
} // namespace
