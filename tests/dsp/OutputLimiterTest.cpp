/*
 * Feeds OutputLimiter known signals and compares the result first with hand-worked values, then
 * with plainLimiter, a slower second limiter written here. The early tests go through run, which
 * hands over the whole input as one block and returns the first channel. Delay and gain carry over
 * from one process call to the next, so every case builds and prepares its own limiter. The last
 * test cuts one signal into blocks of several sizes and expects the same samples from each cut.
 */
#include "dsp/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// This is 10^(-0.3 / 20), about 0.966, or 0.3 dB below full scale.
const float ceiling = std::pow(10.0f, -0.015f);

std::vector<float> run(OutputLimiter& limiter, const std::vector<float>& input, int channels = 1)
{
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(input.size()));
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom(c, 0, input.data(), static_cast<int>(input.size()));
    limiter.process(buffer);
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + input.size()};
}

TEST(OutputLimiterTest, LookaheadIsOneMillisecond)
{
    // The delay is rate * 0.001 rounded, so 44.1 gives 44. At 100 Hz the product is 0.1, which
    // rounds to 0 and is raised to one sample.
    const std::pair<double, int> cases[] = {
        {44100.0, 44}, {48000.0, 48}, {96000.0, 96}, {22050.0, 22}, {100.0, 1}};
    for (const auto& [rate, expected] : cases)
    {
        OutputLimiter limiter;
        limiter.prepare(rate);
        EXPECT_EQ(limiter.latency(), expected) << rate;
    }
}

TEST(OutputLimiterTest, QuietSignalOnlyDelayed)
{
    OutputLimiter limiter;
    limiter.prepare(48000.0);
    std::vector<float> input(1000);
    // The peak of 0.9 stays under the ceiling of about 0.966, so the gain must stay exactly 1 and
    // the comparison below needs no tolerance.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.9f * std::sin(static_cast<float>(i) * 0.05f);
    const auto out = run(limiter, input, 2);
    for (size_t i = 0; i < 48; ++i)
        EXPECT_EQ(out[i], 0.0f);
    for (size_t i = 48; i < input.size(); ++i)
        ASSERT_EQ(out[i], input[i - 48]) << i;
}

TEST(OutputLimiterTest, SpikeIsMetByALinearRampAndReleasedSlowly)
{
    OutputLimiter limiter;
    limiter.prepare(48000.0);
    const int L = limiter.latency();
    const size_t spike = 200;
    std::vector<float> input(6000, 0.1f);
    input[spike] = 1.0f;
    const auto out = run(limiter, input);

    EXPECT_NEAR(out[spike + static_cast<size_t>(L)], ceiling, 1e-5f);
    // The L samples before the spike fade down in equal steps.
    for (int k = 1; k <= L; ++k)
    {
        // The gain averages L + 1 = 49 window minima, and k samples before the spike 49 - k of
        // them already hold the ceiling. For k = 1 that is 48 of 49: 1 - 48 * 0.034 / 49, about
        // 0.967.
        const auto expectedGain =
            1.0f - static_cast<float>(L + 1 - k) * (1.0f - ceiling) / static_cast<float>(L + 1);
        EXPECT_NEAR(out[spike + static_cast<size_t>(L - k)], 0.1f * expectedGain, 1e-6f) << k;
    }
    // After it the gain recovers towards 1 without jumping there.
    const auto justAfter = out[spike + static_cast<size_t>(L) + 1] / 0.1f;
    // With an 80 ms release, as in plainLimiter, the gap to 1 shrinks from about 0.034 to 0.012
    // over these 4000 samples, so the gain is still below 1.
    const auto later = out[spike + static_cast<size_t>(L) + 4000] / 0.1f;
    EXPECT_LT(justAfter, 0.98f);
    EXPECT_GT(later, justAfter);
    EXPECT_LT(later, 1.0f);
    for (const auto x : out)
        EXPECT_LE(std::abs(x), ceiling + 1e-6f);
}

TEST(OutputLimiterTest, MonoUsesOnlyTheFirstChannelAndNaNCountsAsSilence)
{
    OutputLimiter limiter;
    limiter.prepare(44100.0);
    std::vector<float> input(300, 0.5f);
    // In a gain built on a running sum, a NaN that once got in would never leave, so an exact 0.5
    // long afterwards shows that it was kept out.
    input[10] = std::numeric_limits<float>::quiet_NaN();
    const auto out = run(limiter, input);
    EXPECT_EQ(out[200], 0.5f);
}
} // namespace

namespace
{
// Loud noise bursts between quiet stretches, a different stream on each channel.
juce::AudioBuffer<float> burstSignal(int channels, int length)
{
    juce::AudioBuffer<float> signal(channels, length);
    uint32_t state = 1;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly; dividing by 2^24 gives [0, 1), which is then
            // stretched to [-1, 1).
            const auto noise = static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
            // 700 loud samples in every 2100, with channel 1 running 300 samples ahead, so at
            // times just one channel is loud. The quiet level of 0.4 needs no limiting.
            const auto burst = ((i + 300 * c) / 700) % 3 == 0 ? 3.0f : 0.4f;
            signal.setSample(c, i, noise * burst);
        }
    return signal;
}

// The limiter written the obvious way: a full scan of the window for every sample.
juce::AudioBuffer<float> plainLimiter(const juce::AudioBuffer<float>& input, double rate)
{
    const auto L = static_cast<size_t>(std::max(1, static_cast<int>(std::round(rate * 0.001))));
    const auto channels = input.getNumChannels();
    juce::AudioBuffer<float> out(channels, input.getNumSamples());
    std::vector<float> required(L + 1, 1.0f), history(L + 1, 1.0f);
    std::vector<std::vector<float>> lines(static_cast<size_t>(channels), std::vector<float>(L, 0.0f));
    // Must equal the total of history, which starts as L + 1 ones.
    double sum = static_cast<double>(L + 1);
    float gain = 1.0f;
    const float release = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(rate)));
    size_t w = 0, d = 0;
    for (int j = 0; j < input.getNumSamples(); ++j)
    {
        float p = 0.0f;
        for (int c = 0; c < channels; ++c)
            p = std::max(p, std::abs(input.getSample(c, j)));
        required[w] = p > ceiling ? ceiling / p : 1.0f;
        float m = 1.0f;
        for (const auto g : required)
            m = std::min(m, g);
        // Slot w holds the minimum from L + 1 samples ago, so swapping it for the new one keeps
        // sum in step with history.
        sum += static_cast<double>(m) - static_cast<double>(history[w]);
        history[w] = m;
        // The gain follows a falling average at once but rises by at most the release step: at 100
        // Hz the step is 0.1175, so 0.5 can reach no more than 0.559.
        gain = std::min(gain + (1.0f - gain) * release, static_cast<float>(sum / static_cast<double>(L + 1)));
        for (int c = 0; c < channels; ++c)
        {
            auto& line = lines[static_cast<size_t>(c)];
            // Reading line[d] before it is overwritten below is what makes the delay exactly L
            // samples.
            out.setSample(c, j, juce::jlimit(-1.0f, 1.0f, line[d] * gain));
            line[d] = input.getSample(c, j);
        }
        w = (w + 1) % (L + 1);
        d = (d + 1) % L;
    }
    return out;
}

// Whatever the block size, rate or layout, the output must be exactly the plain form's: the shortcuts
// (windows by doubling spans, chunked passes, the plain delay while nothing needs limiting) change no value.
TEST(OutputLimiterTest, MatchesAPlainWindowScanOnLoudBursts)
{
    constexpr int length = 12000;
    for (const auto rate : {100.0, 44100.0, 48000.0, 192000.0})
        for (const auto channels : {1, 2})
        {
            const auto input = burstSignal(channels, length);
            const auto expected = plainLimiter(input, rate);
            for (const auto blockSize : {1, 37, 512, 700, length})
            {
                OutputLimiter limiter;
                limiter.prepare(rate);
                juce::AudioBuffer<float> buffer(input);
                for (int start = 0; start < length; start += blockSize)
                {
                    const auto n = std::min(blockSize, length - start);
                    juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), channels, start, n);
                    limiter.process(block);
                }
                for (int c = 0; c < channels; ++c)
                    for (int j = 0; j < length; ++j)
                        ASSERT_EQ(buffer.getSample(c, j), expected.getSample(c, j))
                            << rate << " Hz, " << channels << " channels, blocks of " << blockSize
                            << ", channel " << c << ", sample " << j;
            }
        }
}
} // namespace
