#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TestSupport;

namespace
{
// processBlock must neither allocate nor free, even in the blocks that adopt a freshly published mask
// while pictures load and image parameters change on other threads.
TEST(RealTimeSafetyTest, ProcessBlockNeverTouchesTheHeap)
{
    TessarineProcessor processor;
    for (const auto* id : {"fx_drive_on", "fx_delay_on", "fx_reverb_on", "fx_eq_on", "fx_delay_sync"})
        setParameter(processor, id, 1.0f);
    setParameter(processor, "mask_mode", 1.0f);
    processor.decodeImage(upperHalfWhitePng(), "first.png");
    ASSERT_TRUE(processor.waitForMask(5000));
    prepare(processor, 48000.0);

    const auto pictures = std::vector<juce::MemoryBlock>{
        upperHalfWhitePng(), makePicture(40, 30, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); }),
        makePicture(
            8, 8, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); }, true)};

    std::atomic<bool> done{false};
    std::thread changer(
        [&]
        {
            int i = 0;
            while (!done.load())
            {
                processor.decodeImage(pictures[static_cast<size_t>(i) % pictures.size()], "p.png");
                setParameter(processor, "treatment", static_cast<float>(i % 7));
                setParameter(processor, "distortion", static_cast<float>(i % 8));
                ++i;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    FakePlayHead head;
    juce::AudioBuffer<float> block(2, 480);
    juce::MidiBuffer midi;
    processor.setPlayHead(&head);
    size_t allocations = 0;
    size_t releases = 0;
    int pickUps = 0;
    int lastVersion = processor.audioMaskVersion();
    for (int b = 0; b < 3000 && pickUps < 25; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample(c, i, 0.2f * std::sin(0.01f * static_cast<float>(b * 480 + i + c)));
        {
            AllocationCounter counter;
            processor.processBlock(block, midi);
            allocations += counter.allocations();
            releases += counter.releases();
        }
        if (processor.audioMaskVersion() != lastVersion)
        {
            ++pickUps;
            lastVersion = processor.audioMaskVersion();
        }
        head.ppq += 480.0 * 2.0 / 48000.0;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    processor.setPlayHead(nullptr);
    done.store(true);
    changer.join();

    EXPECT_GE(pickUps, 25);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
}

// The counter itself must see what the audio thread would do wrong.
TEST(RealTimeSafetyTest, CounterSeesAllocationsOnItsThreadOnly)
{
    AllocationCounter counter;
    auto owned = std::make_unique<int>(3);
    std::thread([] { auto other = std::make_unique<int>(4); }).join();
    owned.reset();
    EXPECT_GE(counter.allocations(), 1u);
    EXPECT_GE(counter.releases(), 1u);
}
} // namespace
