#include "dsp/FeedbackDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The framework's linear delay line, popped then pushed with the echo fed back, is the reference.
using LinearDelayReference = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

struct EchoCase
{
    int maximum;
    std::vector<float> delays; // one per stretch of the run, changed between blocks
    int blockSize;
    float feedback;
    float mix;
};

const EchoCase echoCases[] = {
    {192000, {24000.0f, 17.37f, 191999.0f}, 512, 0.45f, 0.35f},
    {192000, {1.0f, 1.5f, 2.999f}, 37, 0.9f, 1.0f},
    {100, {99.25f, 3.0f, 0.0f, 0.4f}, 64, 0.7f, 0.5f}, // below one sample: held at one
    {2, {2.0f, 1.0f, 3.5f}, 7, 0.5f, 0.5f},            // beyond the maximum: held there
    {44100, {441.0f, 441.0f}, 1, 1.0f, 0.25f},
};
} // namespace

TEST(FeedbackDelay, GivesExactlyWhatTheFrameworksDelayLineGives)
{
    for (const auto& c : echoCases)
    {
        SCOPED_TRACE("max " + std::to_string(c.maximum) + ", blocks of " + std::to_string(c.blockSize));
        LinearDelayReference reference;
        reference.setMaximumDelayInSamples(c.maximum);
        reference.prepare({48000.0, static_cast<juce::uint32>(c.blockSize), 2});
        FeedbackDelay delay;
        delay.prepare(c.maximum);
        ASSERT_EQ(delay.getMaximumDelay(), c.maximum);

        juce::Random random(9);
        constexpr int stretch = 3000;
        for (int round = 0; round < 2; ++round) // the second after a reset
        {
            reference.reset();
            delay.reset();
            const auto length = stretch * static_cast<int>(c.delays.size());
            for (int start = 0; start < length; start += c.blockSize)
            {
                const auto wanted = c.delays[static_cast<size_t>(start / stretch)];
                // Held within one sample and the maximum, where both framework versions hold the same
                // samples.
                reference.setDelay(juce::jlimit(1.0f, static_cast<float>(c.maximum), wanted));
                delay.setDelay(wanted);
                const auto n = std::min(c.blockSize, length - start);
                for (int channel = 0; channel < 2; ++channel)
                {
                    std::vector<float> block(static_cast<size_t>(n));
                    // Bursts with silence between, so echoes of echoes are heard alone too.
                    for (auto& x : block)
                        x = (start / 700) % 3 == 0 ? random.nextFloat() - 0.5f : 0.0f;
                    auto expected = block;
                    for (auto& x : expected)
                    {
                        const auto echo = reference.popSample(channel);
                        reference.pushSample(channel, x + c.feedback * echo);
                        x = x + c.mix * echo;
                    }
                    delay.process(channel, block.data(), n, c.feedback, c.mix);
                    ASSERT_EQ(block, expected) << "channel " << channel << ", block at " << start;
                }
            }
        }
    }
}
