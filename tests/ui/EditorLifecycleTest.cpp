// Opening and closing the editor while audio plays: the audio thread keeps running without touching the heap
// and every editor lets go of the processor.
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "ui/TessarineEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// This thread builds, ticks and deletes fifty editors in turn while a second thread keeps calling
// processBlock and adds up the allocations and releases counted around it.
TEST(EditorLifecycleTest, FiftyEditorsComeAndGoWhileAudioPlays)
{
    TessarineProcessor processor{createTessarineEditor};
    processor.loadPicture(TestSupport::upperHalfWhitePng(), "half.png");
    ASSERT_TRUE(processor.waitForMask(5000));
    TestSupport::prepare(processor, 48000.0);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<size_t> heapUse{0};
    std::thread audio(
        [&]
        {
            TestSupport::FakePlayHead head;
            processor.setPlayHead(&head);
            juce::AudioBuffer<float> block(2, 256);
            juce::MidiBuffer midi;
            juce::Random random(7);
            while (!done.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample(c, i, 0.3f * (random.nextFloat() - 0.5f));
                {
                    // The counter lives only for this inner scope, so filling the block and
                    // sleeping fall outside it. The buffers are made before the loop and stay
                    // uncounted as well.
                    AllocationCounter counter;
                    processor.processBlock(block, midi);
                    heapUse += counter.allocations() + counter.releases();
                }
                // A block lasts 256 / 48000 s, so at two quarter notes a second the head moves on
                // by about 0.0107.
                head.ppq += 256.0 * 2.0 / 48000.0;
                ++blocks;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // The play head is a local of this thread, so the processor has to drop its pointer
            // before the lambda returns.
            processor.setPlayHead(nullptr);
        });

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        auto* tessarineEditor = dynamic_cast<TessarineEditor*>(editor.get());
        ASSERT_NE(tessarineEditor, nullptr);
        EXPECT_EQ(processor.getActiveEditor(), editor.get());
        // Two frames: the panels that refresh every other one too.
        tessarineEditor->getFrameClock().tick();
        tessarineEditor->getFrameClock().tick();
        if (cycle % 10 == 0)
            editor->createComponentSnapshot({0, 0, 200, 150});
        // What every plug-in wrapper does before deleting its editor.
        processor.editorBeingDeleted(editor.get());
        // The processor must hear of the deletion first: while it still counts an editor as
        // active, createEditorIfNeeded hands back that one instead of building the next.
        editor.reset();
    }
    // Read before the audio thread is told to stop. If no block had run by now, a heap count of
    // zero would prove nothing.
    const auto blocksDuringEditors = blocks.load();
    done.store(true);
    audio.join();

    EXPECT_GT(blocksDuringEditors, 0);
    EXPECT_EQ(heapUse.load(), 0u) << "the audio thread touched the heap while editors came and went";
}
} // namespace

// An open editor is what makes the audio thread feed the meters and rings the editor reads.
TEST(EditorLifecycleTest, TheTapsAreFedWhileAnEditorIsOpen)
{
    TessarineProcessor processor{createTessarineEditor};
    TestSupport::prepare(processor, 48000.0);
    const auto sine = TestSupport::makeSine(2, 512, 440.0, 48000.0, 0.5f);

    // No editor exists yet, so these 512 samples must leave the write index at 0.
    TestSupport::process(processor, sine, {512});
    EXPECT_EQ(processor.editorFeed().inputTap.writeIndex(), 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    TestSupport::process(processor, sine, {512});
    EXPECT_EQ(processor.editorFeed().inputTap.writeIndex(), 512);
    EXPECT_EQ(processor.editorFeed().outputTap.writeIndex(), 512);

    processor.editorBeingDeleted(editor.get());
    editor.reset();
    // With the editor gone a third block must not be fed: the index stays at 512 rather than
    // reaching 1024.
    TestSupport::process(processor, sine, {512});
    EXPECT_EQ(processor.editorFeed().inputTap.writeIndex(), 512);
}
