#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace TestSupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int preparedBlock = 512;
const float quarter = std::pow(10.0f, -12.0f * 0.05f); // the processed level at -12 dB

// Runs the signal block by block; bypassedAt(first sample of the block) says which call the host makes.
Signal runWithBypass(TessarineProcessor& processor, const Signal& input, const std::vector<int>& blockSizes,
                     const std::function<bool(int)>& bypassedAt)
{
    const auto channels = static_cast<int>(input.size());
    const auto length = static_cast<int>(input[0].size());
    Signal output = input;
    juce::MidiBuffer midi;
    size_t which = 0;
    for (int done = 0; done < length;)
    {
        const auto n = std::min(blockSizes[which++ % blockSizes.size()], length - done);
        juce::AudioBuffer<float> buffer(channels, n);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, n);
        if (bypassedAt(done))
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + n,
                      output[static_cast<size_t>(c)].begin() + done);
        done += n;
    }
    return output;
}

float largestStep(const std::vector<float>& x, int begin, int end)
{
    float step = 0.0f;
    for (int i = std::max(begin, 1); i < end; ++i)
        step = std::max(step, std::abs(x[static_cast<size_t>(i)] - x[static_cast<size_t>(i - 1)]));
    return step;
}

struct BypassFixture : ::testing::Test
{

    void SetUp() override
    {
        // -12 dB makes the processed signal about a quarter of the bypassed one, so every switch is a real
        // change.
        setParameter(processor, "level", -12.0f);
        prepare(processor, rate, 2, preparedBlock);
        latency = processor.getLatencySamples();
        ASSERT_EQ(latency, 2096);
    }

    TessarineProcessor processor;
    int latency = 0;
};

// Bypassed, the output is the input delayed by exactly the reported latency; switching either way fades
// over a few milliseconds, and the processed signal comes back in time with the live chain.
TEST_F(BypassFixture, BypassedOutputIsTheDelayedInputAndSwitchesFade)
{
    const int length = static_cast<int>(rate * 3.0);
    const auto input = makeSine(2, length, 440.0, rate, 0.5f);
    const int on = static_cast<int>(rate);
    const int off = static_cast<int>(rate * 2.0);
    const auto output = runWithBypass(processor, input, {preparedBlock, 100, 1, 333},
                                      [&](int start) { return start >= on && start < off; });

    // Blocks do not start exactly at the switch points: find where the host actually switched.
    const auto fade = static_cast<int>(rate * 0.005);
    const auto ownStep = largestStep(input[0], 0, length);
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& in = input[c];
        const auto& out = output[c];
        int firstBypassed = on;
        while (firstBypassed < length &&
               std::abs(out[static_cast<size_t>(firstBypassed)] -
                        quarter * in[static_cast<size_t>(firstBypassed - latency)]) < 1e-4f)
            ++firstBypassed;
        ASSERT_LT(firstBypassed, on + preparedBlock) << "the output never left the processed signal";

        int exact = 0;
        int bypassedSamples = 0;
        for (int n = firstBypassed + fade; n < off; ++n, ++bypassedSamples)
            exact += out[static_cast<size_t>(n)] == in[static_cast<size_t>(n - latency)] ? 1 : 0;
        EXPECT_GT(bypassedSamples, static_cast<int>(rate * 0.9));
        EXPECT_EQ(exact, bypassedSamples) << "channel " << c << " is not the input delayed by " << latency;

        // After un-bypass the chain's own output returns, aligned the same way.
        float worst = 0.0f;
        for (int n = off + preparedBlock + fade; n < length; ++n)
            worst = std::max(worst, std::abs(out[static_cast<size_t>(n)] -
                                             quarter * in[static_cast<size_t>(n - latency)]));
        EXPECT_LT(worst, 1e-5f) << "channel " << c;

        // Neither switch adds a step beyond what the sine itself makes.
        EXPECT_LE(largestStep(out, on - preparedBlock, on + 2 * preparedBlock), ownStep * 1.02f)
            << "bypass on";
        EXPECT_LE(largestStep(out, off - preparedBlock, off + 2 * preparedBlock), ownStep * 1.02f)
            << "bypass off";
    }
}

// Un-bypassing must not play what the filter and delay memories held when the bypass began.
TEST_F(BypassFixture, UnbypassPlaysNoStaleAudio)
{
    const int loud = static_cast<int>(rate * 0.5);
    const int length = static_cast<int>(rate * 2.0);
    auto input = makeNoise(2, length, 0.5f, 7);
    for (auto& channel : input)
        std::fill(channel.begin() + loud, channel.end(), 0.0f);
    const int off = static_cast<int>(rate * 1.5);
    const auto output = runWithBypass(processor, input, {preparedBlock},
                                      [&](int start) { return start >= loud && start < off; });

    // The bypassed output carries the noise for one latency after the input fell silent, then nothing.
    for (size_t c = 0; c < 2; ++c)
    {
        float afterUnbypass = 0.0f;
        for (int n = off; n < length; ++n)
            afterUnbypass = std::max(afterUnbypass, std::abs(output[c][static_cast<size_t>(n)]));
        EXPECT_EQ(afterUnbypass, 0.0f) << "channel " << c;
        EXPECT_GT(std::abs(output[c][static_cast<size_t>(loud + latency - 10)]), 0.0f);
    }
}

// Blocks of any size, including empty ones and ones longer than prepareToPlay promised, keep the alignment.
TEST_F(BypassFixture, AnyBlockSizeKeepsTheAlignment)
{
    const int length = static_cast<int>(rate * 1.0);
    const auto input = makeNoise(2, length, 0.5f, 11);
    const auto output =
        runWithBypass(processor, input, {1, 0, 4000, preparedBlock, 9000, 77}, [](int) { return true; });
    for (size_t c = 0; c < 2; ++c)
    {
        int wrong = 0;
        for (int n = 0; n < length; ++n)
            wrong += output[c][static_cast<size_t>(n)] !=
                             (n < latency ? 0.0f : input[c][static_cast<size_t>(n - latency)])
                         ? 1
                         : 0;
        EXPECT_EQ(wrong, 0) << "channel " << c;
    }
}

// A host block longer than promised is processed in pieces; the scan clock must still follow the play head.
TEST_F(BypassFixture, OversizedBlocksSoundLikePreparedOnes)
{
    // Left half white, right half black: what plays depends on where the scan is.
    const auto picture = makePicture(64, 48,
                                     [](juce::Graphics& g)
                                     {
                                         g.fillAll(juce::Colours::black);
                                         g.setColour(juce::Colours::white);
                                         g.fillRect(0, 0, 32, 48);
                                     });
    setParameter(processor, "level", 0.0f);
    setParameter(processor, "scan_length", 0.0f);
    ASSERT_EQ(processor.loadPicture(picture, "halves.png"), "");
    ASSERT_TRUE(processor.waitForMask(5000));
    TessarineProcessor reference;
    ASSERT_EQ(reference.loadPicture(picture, "halves.png"), "");
    setParameter(reference, "scan_length", 0.0f);
    ASSERT_TRUE(reference.waitForMask(5000));
    prepare(reference, rate, 2, preparedBlock);
    prepare(processor, rate, 2, preparedBlock);

    const auto input = makeNoise(2, static_cast<int>(rate), 0.3f, 5);
    FakePlayHead head;
    const auto expected = process(reference, input, {preparedBlock}, &head, rate);
    const auto actual = process(processor, input, {6000}, &head, rate);
    for (size_t c = 0; c < 2; ++c)
    {
        float worst = 0.0f;
        for (size_t n = 0; n < input[c].size(); ++n)
            worst = std::max(worst, std::abs(actual[c][n] - expected[c][n]));
        EXPECT_LT(worst, 1e-4f) << "channel " << c;
    }
}

TEST_F(BypassFixture, TogglingBypassNeverTouchesTheHeap)
{
    juce::AudioBuffer<float> block(2, preparedBlock);
    juce::MidiBuffer midi;
    size_t allocations = 0;
    size_t releases = 0;
    for (int b = 0; b < 400; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < preparedBlock; ++i)
                block.setSample(c, i, 0.3f * std::sin(0.02f * static_cast<float>(b * preparedBlock + i)));
        AllocationCounter counter;
        if ((b / 7) % 2 == 1)
            processor.processBlockBypassed(block, midi);
        else
            processor.processBlock(block, midi);
        allocations += counter.allocations();
        releases += counter.releases();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
}
} // namespace
