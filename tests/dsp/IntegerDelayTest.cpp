/*
 * Feeds the same noise to IntegerDelay and to JUCE's delay line and requires identical samples,
 * block by block and channel by channel. The delay changes halfway through each run, and the run
 * is repeated after a reset of both lines.
 */
#include "dsp/IntegerDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The framework's non-interpolating delay line, pushed then popped per sample, is the reference.
using WholeSampleDelayReference = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>;

struct DelayCase
{
    int maximum;
    int firstDelay;
    int secondDelay; // from halfway on, reading back into what is already stored
    int blockSize;
};

// The last case asks for delays outside the range, 9 and -4 with a maximum of 5, which must act as
// 5 and 0.
const DelayCase delayCases[] = {
    {2646, 1102, 1102, 512}, {2646, 1102, 1102, 37}, {2880, 1200, 1200, 1024}, {100, 0, 1, 64},
    {100, 100, 3, 64},       {100, 7, 100, 1},       {5, 9, -4, 16},
};
} // namespace

TEST(IntegerDelay, GivesExactlyWhatTheFrameworksDelayLineGives)
{
    for (const auto& c : delayCases)
    {
        SCOPED_TRACE("max " + std::to_string(c.maximum) + ", delays " + std::to_string(c.firstDelay) + "/" +
                     std::to_string(c.secondDelay) + ", blocks of " + std::to_string(c.blockSize));
        WholeSampleDelayReference reference;
        reference.setMaximumDelayInSamples(c.maximum);
        reference.prepare({48000.0, static_cast<juce::uint32>(c.blockSize), 2});
        IntegerDelay delay;
        delay.prepare(c.maximum);

        juce::Random random(5);
        constexpr int length = 6000;
        for (int round = 0; round < 2; ++round) // the second after a reset
        {
            reference.reset();
            delay.reset();
            for (int start = 0; start < length; start += c.blockSize)
            {
                // Chosen at the block's start: with blocks of 512, the block at 2560 keeps the
                // first delay through sample 3071.
                const auto wanted = start < length / 2 ? c.firstDelay : c.secondDelay;
                // The reference gets a value already limited, while IntegerDelay gets the raw one
                // and must limit it itself.
                reference.setDelay(static_cast<float>(juce::jlimit(0, c.maximum, wanted)));
                delay.setDelay(wanted);
                const auto n = std::min(c.blockSize, length - start);
                for (int channel = 0; channel < 2; ++channel)
                {
                    std::vector<float> block(static_cast<size_t>(n));
                    for (auto& x : block)
                        x = random.nextFloat() - 0.5f;
                    auto expected = block;
                    for (auto& x : expected)
                    {
                        // Pushing before popping lets a delay of zero return the sample just
                        // written.
                        reference.pushSample(channel, x);
                        x = reference.popSample(channel);
                    }
                    delay.process(channel, block.data(), n);
                    ASSERT_EQ(block, expected) << "channel " << channel << ", block at " << start;
                }
            }
        }
    }
}
