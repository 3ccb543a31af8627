#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace TestSupport;

namespace
{
// processBlock must neither allocate nor free, even in the blocks that adopt a freshly published mask
// while pictures load, strokes are painted and image parameters change on other threads.
TEST(RealTimeSafetyTest, ProcessBlockNeverTouchesTheHeap)
{
    TessarineProcessor processor;
    for (const auto* id : {"fx_drive_on", "fx_delay_on", "fx_reverb_on", "fx_eq_on", "fx_delay_sync"})
        setParameter(processor, id, 1.0f);
    setParameter(processor, "mask_mode", 1.0f);
    // A sequence that moves each cycle, notes that pick frames and restart the scan.
    setParameter(processor, "advance", static_cast<float>(Advance::eachCycle));
    setParameter(processor, "scan_sync", static_cast<float>(ScanSync::midi));
    setParameter(processor, "scan_length", 0.0f);
    processor.loadPicture(upperHalfWhitePng(), "first.png");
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
                if (i % 4 == 3)
                    processor.loadPictures(std::vector<PictureFile>{
                        {"a.png", pictures[0]}, {"b.png", pictures[1]}, {"c.png", pictures[2]}});
                else
                    processor.loadPicture(pictures[static_cast<size_t>(i) % pictures.size()], "p.png");
                // Strokes, undo and redo publish pictures as loads do.
                auto& painting = processor.paintSession();
                ImageEngine::PaintTool tool;
                tool.size = 1 + i % 8;
                painting.beginStroke(tool, (i * 13) % 160, (i * 7) % 120);
                painting.moveStroke((i * 29) % 160, (i * 3) % 120);
                painting.endStroke();
                if (i % 3 == 0)
                    painting.undo();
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
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 60 + b % 5, 0.9f), (b * 37) % 480);
        if (b % 7 == 0)
            setParameter(processor, "advance", static_cast<float>(b % 6));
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

// Only what a parameter change needs of a processor: its parameters, and nothing listening to them.
class BareProcessor final : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "bare"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters{*this, nullptr, "PARAMETERS", createParameterLayout()};
};

// Every parameter to a new value, as a host's automation does from its process call.
void changeEveryParameter(juce::AudioProcessor& processor, int round)
{
    int i = 0;
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(
            std::fmod(0.37f * static_cast<float>(round) + 0.071f * static_cast<float>(i++), 1.0f));
}

// A host may change parameters on the audio thread itself (JUCE's VST3 wrapper does, inside the process
// call), image parameters among them. Nothing there may wait on a lock or wake a thread through one. JUCE's
// own dispatch locks each parameter's listener list, an uncontended mutex the same for any processor with
// these parameters: a bare processor measures it, and ours may take no more. The mask's one try-lock is a
// spin lock and no mutex.
TEST(RealTimeSafetyTest, ParameterChangesAndBlocksOnTheAudioThreadTakeNoLock)
{
    TessarineProcessor processor;
    processor.loadPicture(upperHalfWhitePng(), "picture.png");
    ASSERT_TRUE(processor.waitForMask(5000));
    prepare(processor, 48000.0);
    BareProcessor bare;

    FakePlayHead head;
    processor.setPlayHead(&head);
    juce::AudioBuffer<float> block(2, 256);
    juce::MidiBuffer midi;
    size_t blockLocks = 0;
    size_t changeLocks = 0;
    size_t frameworkLocks = 0;
    size_t conditions = 0;
    for (int round = 0; round < 50; ++round)
    {
        block.clear();
        block.setSample(0, 0, 0.5f);
        {
            const LockCounter counter;
            changeEveryParameter(bare, round);
            frameworkLocks += counter.mutexLocks() + counter.mutexTryLocks();
            conditions += counter.conditionCalls();
        }
        {
            const LockCounter counter;
            changeEveryParameter(processor, round);
            changeLocks += counter.mutexLocks() + counter.mutexTryLocks();
            conditions += counter.conditionCalls();
        }
        {
            const LockCounter counter;
            processor.processBlock(block, midi);
            blockLocks += counter.mutexLocks() + counter.mutexTryLocks();
            conditions += counter.conditionCalls();
        }
        head.ppq += 256.0 * 2.0 / 48000.0;
    }
    processor.setPlayHead(nullptr);

    EXPECT_EQ(blockLocks, 0u);
    EXPECT_EQ(changeLocks, frameworkLocks);
    EXPECT_EQ(conditions, 0u);
    // The changes reached the mask all the same.
    EXPECT_TRUE(processor.waitForMask(5000));
}

// The counters themselves must see what the audio thread would do wrong.
TEST(RealTimeSafetyTest, LockCounterSeesMutexesAndWakesOnItsThreadOnly)
{
    juce::CriticalSection section;
    juce::WaitableEvent event;
    const LockCounter counter;
    {
        const juce::ScopedLock lock(section);
    }
    event.signal();
    std::thread([&] { const juce::ScopedLock lock(section); }).join();
    EXPECT_EQ(counter.mutexLocks(), 2u); // the section, and the event's own mutex
    EXPECT_GE(counter.conditionCalls(), 1u);
}

// Keeps the optimiser from eliding the counter test's pairs of new and delete.
int* volatile escaped = nullptr;

// The counter itself must see what the audio thread would do wrong, and only that: another thread allocating
// at the same time, with a counter of its own, shows in neither count.
TEST(RealTimeSafetyTest, CounterSeesAllocationsOnItsThreadOnly)
{
    constexpr size_t othersAllocations = 100;
    std::atomic<int> stage{0};
    size_t othersCount = 0, othersReleases = 0;
    std::thread other(
        [&]
        {
            while (stage.load() != 1)
                std::this_thread::yield();
            {
                const AllocationCounter theirs;
                for (size_t i = 0; i < othersAllocations; ++i)
                {
                    auto p = std::make_unique<int>(4);
                    escaped = p.get();
                }
                othersCount = theirs.allocations();
                othersReleases = theirs.releases();
            }
            stage.store(2);
        });

    size_t duringOthers = 0, releasesDuringOthers = 0, afterOwn = 0, releasesAfterOwn = 0;
    {
        const AllocationCounter counter;
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        duringOthers = counter.allocations();
        releasesDuringOthers = counter.releases();
        auto owned = std::make_unique<int>(3);
        escaped = owned.get();
        owned.reset();
        afterOwn = counter.allocations();
        releasesAfterOwn = counter.releases();
    }
    other.join();

    EXPECT_EQ(othersCount, othersAllocations);
    EXPECT_EQ(othersReleases, othersAllocations);
    EXPECT_EQ(duringOthers, 0u);
    EXPECT_EQ(releasesDuringOthers, 0u);
    EXPECT_EQ(afterOwn, 1u);
    EXPECT_EQ(releasesAfterOwn, 1u);
}
} // namespace
