/*
 * Tests the path from audio blocks to the editor's displays: feedRing mixes a block to one channel
 * and appends it to a ring, feedPeaks keeps the largest level per channel, and the analyser turns
 * the ring's latest samples into band levels. The analyser moves the bands passed in part of the
 * way on each call, so callers must fill them before the first call and repeat it until they
 * settle. Expected band levels include a tilt that rises with frequency.
 */
#include "dsp/AnalysisRing.h"
#include "dsp/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> block(int channels, int length, float left, float right)
{
    juce::AudioBuffer<float> b(channels, length);
    b.clear();
    for (int i = 0; i < length; ++i)
    {
        b.setSample(0, i, left);
        // A mono buffer has no channel 1 to write, so the right value is ignored there.
        if (channels > 1)
            b.setSample(1, i, right);
    }
    return b;
}

TEST(AnalysisRingTest, MonoUnscaledStereoAveraged)
{
    AnalysisRing ring;
    feedRing(block(1, 100, 0.8f, 0.0f), ring);
    feedRing(block(2, 100, 0.8f, 0.2f), ring);
    std::vector<float> latest(200);
    // Samples are read oldest first: the mono 0.8 comes back unchanged in the first hundred, then
    // the stereo average (0.8 + 0.2) / 2 = 0.5.
    ring.readLatest(latest.data(), 200);
    EXPECT_FLOAT_EQ(latest[0], 0.8f);
    EXPECT_FLOAT_EQ(latest[99], 0.8f);
    EXPECT_FLOAT_EQ(latest[100], 0.5f);
    EXPECT_FLOAT_EQ(latest[199], 0.5f);
    EXPECT_EQ(ring.writeIndex(), 200);
}

TEST(AnalysisRingTest, LongBlocksWrapAndEmptyBlocksChangeNothing)
{
    AnalysisRing ring;
    // Ten samples more than the ring holds: the write index wraps to 10, and the newest sample,
    // size + 9, must be the last one read.
    juce::AudioBuffer<float> longBlock(1, AnalysisRing::size + 10);
    for (int i = 0; i < longBlock.getNumSamples(); ++i)
        longBlock.setSample(0, i, static_cast<float>(i));
    feedRing(longBlock, ring);
    EXPECT_EQ(ring.writeIndex(), 10);
    std::vector<float> latest(4);
    ring.readLatest(latest.data(), 4);
    EXPECT_FLOAT_EQ(latest[3], static_cast<float>(AnalysisRing::size + 9));

    juce::AudioBuffer<float> none(0, 64);
    feedRing(none, ring);
    EXPECT_EQ(ring.writeIndex(), 10);
}

TEST(PeakTapTest, HoldsTheLargestUntilTaken)
{
    std::array<std::atomic<float>, 2> peaks{};
    feedPeaks(block(2, 64, -0.7f, 0.2f), peaks);
    feedPeaks(block(2, 64, 0.1f, 0.4f), peaks);
    // Peaks are absolute values, so -0.7 counts as 0.7 and outlasts the later 0.1. The exchange
    // takes the peak and restarts it from 0, and the mono block that follows leaves the second
    // peak at that 0.
    EXPECT_FLOAT_EQ(peaks[0].exchange(0.0f), 0.7f);
    EXPECT_FLOAT_EQ(peaks[1].exchange(0.0f), 0.4f);
    feedPeaks(block(1, 64, 0.3f, 0.0f), peaks);
    EXPECT_FLOAT_EQ(peaks[0].load(), 0.3f);
    EXPECT_FLOAT_EQ(peaks[1].load(), 0.0f);
}

// The slope is 4.5 dB per octave around 1 kHz: 2 kHz gives +4.5, 500 Hz gives -4.5.
float tilt(double frequency)
{
    return 4.5f * static_cast<float>(std::log2(frequency / 1000.0));
}

TEST(SpectrumAnalyserTest, FullScaleSineReadsAboutSixDecibels)
{
    const double rate = 48000.0;
    // This puts exactly 93 periods, at about 1090 Hz, into 4096 samples.
    const double frequency = 93.0 * rate / 4096.0;
    AnalysisRing ring;
    juce::AudioBuffer<float> sine(1, 8192);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample(
            0, i, static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / rate)));
    feedRing(sine, ring);

    SpectrumAnalyser analyser;
    std::array<float, SpectrumAnalyser::numBands> bands;
    bands.fill(SpectrumAnalyser::floorDb);
    for (int tick = 0; tick < 40; ++tick)
        analyser.analyse(ring, bands, rate);

    float loudest = -1000.0f;
    int loudestBand = 0;
    for (int j = 0; j < SpectrumAnalyser::numBands; ++j)
    {
        // The tilt is taken off before comparing, as it would otherwise favour higher bands and
        // shift the level read for the sine.
        const auto untilted = bands[static_cast<size_t>(j)] - tilt(analyser.bandFrequency(j));
        if (untilted > loudest)
        {
            loudest = untilted;
            loudestBand = j;
        }
    }
    EXPECT_NEAR(loudest, 6.0f, 0.5f);
    EXPECT_NEAR(analyser.bandFrequency(loudestBand), frequency, frequency * 0.05);
}

TEST(SpectrumAnalyserTest, SilenceFallsSlowlyToTheFloor)
{
    AnalysisRing ring;
    SpectrumAnalyser analyser;
    std::array<float, SpectrumAnalyser::numBands> bands;
    bands.fill(0.0f);
    analyser.analyse(ring, bands, 0.0);
    // One tick moves 15 % of the way down.
    EXPECT_NEAR(bands[80],
                0.85f * 0.0f + 0.15f * (SpectrumAnalyser::floorDb + tilt(analyser.bandFrequency(80))), 1e-3f);
    // After 200 more ticks 0.85 to the power 200 of the distance is left, far below the tolerance,
    // so the bands must have reached the tilted floor.
    for (int tick = 0; tick < 200; ++tick)
        analyser.analyse(ring, bands, 44100.0);
    for (int j = 0; j < SpectrumAnalyser::numBands; ++j)
        EXPECT_NEAR(bands[static_cast<size_t>(j)],
                    SpectrumAnalyser::floorDb + tilt(analyser.bandFrequency(j)), 0.01f);
}

// Analysing half as often with two steps a time moves the bands as far, up and down, as analysing every time.
TEST(SpectrumAnalyserTest, StepsCoverTheAnalysesSkipped)
{
    AnalysisRing ring;
    juce::AudioBuffer<float> sine(1, 8192);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample(0, i, 0.5f * static_cast<float>(std::sin(0.07 * i)));
    feedRing(sine, ring);
    AnalysisRing silentRing;

    SpectrumAnalyser analyser;
    for (const auto* ringToHear : {&ring, &silentRing}) // rising from the floor, then falling to it
    {
        std::array<float, SpectrumAnalyser::numBands> everyTime, everySecondTime;
        everyTime.fill(ringToHear == &ring ? SpectrumAnalyser::floorDb : 0.0f);
        everySecondTime = everyTime;
        for (int n = 0; n < 3; ++n)
        {
            analyser.analyse(*ringToHear, everyTime, 48000.0);
            analyser.analyse(*ringToHear, everyTime, 48000.0);
            // Two steps must compound, not add: in a fall at 15 % a tick they cover 1 - 0.85 *
            // 0.85 = 27.75 % of the way, not 30 %. Neither ring is written meanwhile, so a
            // difference can only come from the stepping.
            analyser.analyse(*ringToHear, everySecondTime, 48000.0, 2);
            for (size_t j = 0; j < everyTime.size(); ++j)
                ASSERT_NEAR(everySecondTime[j], everyTime[j], 1e-3f) << "band " << j << ", analysis " << n;
        }
        // Bands that never moved would also agree with each other, so one band must have left its
        // starting level by more than 10 dB.
        EXPECT_GT(std::abs(everyTime[76] - (ringToHear == &ring ? SpectrumAnalyser::floorDb : 0.0f)), 10.0f)
            << "the bands did not move";
    }
}
} // namespace
