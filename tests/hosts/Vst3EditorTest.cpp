#include "FakeInput.h"
#include "Vst3HostSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Vst3HostSupport;

namespace
{
// Threads that keep every core busy while they live, so that message-thread timers and async updates run
// late.
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back(
                [this]
                {
                    while (!stop.load(std::memory_order_relaxed))
                        sink.fetch_add(1, std::memory_order_relaxed);
                });
    }
    ~BusyCores()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop{false};
    std::atomic<unsigned> sink{0};
    std::vector<std::thread> threads;
};

// The plug-in's editor in a desktop window, as a host shows it.
struct EditorWindow
{
    explicit EditorWindow(juce::AudioPluginInstance& plugin) : editor(plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(editor.get(), true);
        window.setVisible(true);
    }
    ~EditorWindow() { window.clearContentComponent(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window{"Tessarine", juce::Colours::black, 0, true};

    JUCE_DECLARE_NON_COPYABLE(EditorWindow)
};

// A restore wins over whatever the plug-in still had under way from the values before it (held-step reports,
// the editor's attachments and timers), even when all of that runs late: the editor open, the cores busy,
// in-between values set just before the restore and the message loop pumped for a while after it, with
// blocks played, so that anything the host passed on from before the restore reaches the processor.
TEST(Vst3Editor, RestoredStateWinsOverLateUpdates)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
    constexpr int blockSize = 256;
    auto plugin = loadPlugin(48000.0, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, blockSize);
    const EditorWindow shown(*plugin);
    ASSERT_NE(shown.editor, nullptr);

    const BusyCores busy;
    juce::Random random(20261216);
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        setRandomValues(*plugin, random);
        ASSERT_TRUE(settleOnSteps(*plugin, blockSize));
        const auto saved = readValues(*plugin);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);

        setRandomValues(*plugin, random);
        processSilence(*plugin, blockSize);
        // Some of the plug-in's reports of the new values are under way, some not yet.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(random.nextInt(60));
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        for (int i = 0; i < 20; ++i)
        {
            processSilence(*plugin, blockSize);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        expectValues(*plugin, saved);
        if (::testing::Test::HasFailure())
            break;
    }
    plugin->releaseResources();
}

// The editor as a host shows it: on the desktop (a virtual X display under ctest), resized by the host.
TEST(Vst3Editor, OpensAtItsInitialSizeAndKeepsItsSizeRules)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const auto area = display->userArea.toFloat();
    const auto f = juce::jlimit(0.5f, 1.0f, (area.getHeight() - 100.0f) / 830.0f);
    // Never larger than the display leaves room for, and at most one and a half times the design.
    const auto largest = juce::jlimit(
        0.5f, 1.5f, std::min((area.getHeight() - 100.0f) / 830.0f, (area.getWidth() - 20.0f) / 1120.0f));
    const auto largestWidth = juce::roundToInt(1120.0f * largest);
    const auto largestHeight = juce::roundToInt(830.0f * largest);

    auto instance = loadPlugin();
    ASSERT_NE(instance, nullptr);
    const EditorWindow shown(*instance);
    ASSERT_NE(shown.editor, nullptr);
    auto& editor = shown.editor;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    // JUCE's VST3 wrapper constrains with the ratio in single precision and rounds the result up to whole
    // pixels, so a side can come out one pixel larger than asked; the content is scaled to fit either way.
    constexpr int wrapperRounding = 1;
    EXPECT_NEAR(editor->getWidth(), juce::roundToInt(1120.0f * f), wrapperRounding)
        << "display height " << display->userArea.getHeight();
    EXPECT_NEAR(editor->getHeight(), juce::roundToInt(830.0f * f), wrapperRounding);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{560, 415, 560, 415},
                          {largestWidth, largestHeight, largestWidth, largestHeight},
                          {300, 200, 560, 415},
                          {3000, 2000, largestWidth, largestHeight}};
    for (const auto& c : cases)
    {
        editor->setSize(c.width, c.height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_NEAR(editor->getWidth(), c.expectedWidth, wrapperRounding)
            << "asked " << c.width << "x" << c.height;
        EXPECT_NEAR(editor->getHeight(), c.expectedHeight, wrapperRounding)
            << "asked " << c.width << "x" << c.height;
    }
    editor->setSize(1400, 830); // off the ratio, as a host might ask
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NEAR(static_cast<double>(editor->getWidth()) / editor->getHeight(), 1120.0 / 830.0, 0.01)
        << editor->getWidth() << "x" << editor->getHeight();
}

// Painting with the system's own mouse in the plug-in's window, as a user in a host does: PAINT, then a drag
// along one row of the empty canvas. In Gate mode the picture that makes (black but for the row) closes the
// filter to that band, where no picture passed everything: the drag is heard.
TEST(Vst3Editor, PaintsWithTheMouse)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
    constexpr int blockSize = 512;
    auto plugin = loadPlugin(48000.0, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, blockSize);
    EditorWindow shown(*plugin);
    ASSERT_NE(shown.editor, nullptr);
    shown.window.toFront(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);

    const auto playNoise = [&plugin]
    {
        juce::Random random(7);
        juce::AudioBuffer<float> block(2, blockSize);
        juce::MidiBuffer midi;
        double sum = 0.0;
        int counted = 0;
        for (int b = 0; b < 200; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample(c, i, random.nextFloat() * 0.5f - 0.25f);
            plugin->processBlock(block, midi);
            if (b >= 100) // past the latency and the mask's arrival
            {
                sum += block.getRMSLevel(0, 0, blockSize);
                ++counted;
            }
        }
        return sum / counted;
    };
    const auto open = playNoise();

    // The editor's 1120 x 830 design, scaled to where the host shows it; the canvas lies under the tool row.
    const auto area = shown.editor->getScreenBounds().toFloat();
    const auto at = [area](float x, float y)
    {
        return juce::Point<float>(area.getX() + x * area.getWidth() / 1120.0f,
                                  area.getY() + y * area.getHeight() / 830.0f)
            .roundToInt();
    };
    ASSERT_TRUE(FakeInput::drag({at(608.0f, 117.0f)})) << "the system's mouse could not be driven";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    std::vector<juce::Point<int>> path;
    for (int column = 0; column < 160; column += 8)
        path.push_back(at(26.0f + (static_cast<float>(column) + 0.5f) * 687.0f / 160.0f,
                          162.0f + 60.5f * 162.0f / 120.0f));
    ASSERT_TRUE(FakeInput::drag(path));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);

    const auto painted = playNoise();
    EXPECT_LT(painted, 0.5 * open) << "the painted canvas did not reach the sound";
    EXPECT_GT(painted, 0.0) << "the painted row lets its band through";
    plugin->releaseResources();
}
} // namespace
