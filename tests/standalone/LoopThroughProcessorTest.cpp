// The Standalone's player: what it loops reaches the effect as input, on top of the live input.
#include "support/TestSupport.h"

#include "core/TessarineProcessor.h"
#include "standalone/LoopThroughProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double loopTestRate = 48000.0;
constexpr int loopTestLength = 12000; // a quarter second, so a few blocks wrap it
constexpr int heardLength = 48000;

juce::AudioBuffer<float> loopBufferOf(const TestSupport::Signal& signal)
{
    juce::AudioBuffer<float> buffer(static_cast<int>(signal.size()), static_cast<int>(signal[0].size()));
    for (size_t c = 0; c < signal.size(); ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            buffer.setSample(static_cast<int>(c), static_cast<int>(i), signal[c][i]);
    return buffer;
}

// The loop repeated, and added to the live input, as the effect should hear it.
TestSupport::Signal heardInput(const TestSupport::Signal& loop, const TestSupport::Signal& live, bool looping)
{
    auto heard = live;
    if (looping)
        for (size_t c = 0; c < heard.size(); ++c)
            for (size_t i = 0; i < heard[c].size(); ++i)
                heard[c][i] += loop[c][i % loop[c].size()];
    return heard;
}

TEST(LoopThroughProcessor, TheEffectHearsTheLoopOnTopOfTheLiveInput)
{
    struct Case
    {
        const char* what;
        bool looping;
        float liveLevel;
    };
    const Case cases[]{{"looping over silence", true, 0.0f},
                       {"looping over live input", true, 0.2f},
                       {"stopped, live input only", false, 0.2f},
                       {"stopped over silence", false, 0.0f}};
    const auto loop = TestSupport::makeSine(2, loopTestLength, 440.0, loopTestRate, 0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto live = TestSupport::makeNoise(2, heardLength, c.liveLevel, 7);

        TessarineProcessor effect;
        ASSERT_TRUE(effect.waitForMask(5000));
        LoopThroughProcessor player;
        player.setEffect(&effect);
        player.setLoop(loopBufferOf(loop), loopTestRate);
        player.setPlaying(c.looping);
        TestSupport::prepare(player, loopTestRate);
        const auto played = TestSupport::process(player, live, {512, 300, 1024});

        // The same effect fed the expected input directly.
        TessarineProcessor alone;
        ASSERT_TRUE(alone.waitForMask(5000));
        TestSupport::prepare(alone, loopTestRate);
        const auto expected =
            TestSupport::process(alone, heardInput(loop, live, c.looping), {512, 300, 1024});

        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(played[ch], expected[ch]) << "channel " << ch;
            const auto level = TestSupport::rms(played[ch], heardLength / 2, heardLength);
            if (c.looping || c.liveLevel > 0.0f)
                EXPECT_GT(level, 0.01) << "channel " << ch;
            else
                EXPECT_LT(level, 1.0e-6) << "channel " << ch;
        }
    }
}

// A recording at another rate plays at its own speed: a 24 kHz loop of a 440 Hz tone is still 440 Hz at 48
// kHz.
TEST(LoopThroughProcessor, ALoopKeepsItsSpeedAtAnyDeviceRate)
{
    LoopThroughProcessor player; // no effect: the block carries what the effect would hear
    player.setLoop(loopBufferOf(TestSupport::makeSine(1, 24000, 440.0, 24000.0, 0.5f)), 24000.0);
    player.setPlaying(true);
    TestSupport::prepare(player, loopTestRate);
    const auto heard = TestSupport::process(player, TestSupport::makeNoise(2, 4800, 0.0f, 1), {480});
    // Both channels take the mono recording; count rising zero crossings over 0.1 s.
    for (const auto& channel : heard)
    {
        int crossings = 0;
        for (size_t i = 1; i < channel.size(); ++i)
            crossings += channel[i - 1] < 0.0f && channel[i] >= 0.0f ? 1 : 0;
        EXPECT_NEAR(crossings, 44, 1);
    }
}
} // namespace
