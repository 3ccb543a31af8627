#include "Vst3HostSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vst3HostSupport;

namespace
{
TEST(Vst3Host, StateRestoresEveryParameterInAFreshInstance)
{
    constexpr int blockSize = 256;
    auto source = loadPlugin(48000.0, blockSize);
    ASSERT_NE(source, nullptr);
    source->prepareToPlay(48000.0, blockSize);

    struct Change
    {
        const char* name;
        float normalised;
    };
    const Change changes[] = {
        {"Treatment", 0.5f}, {"Mix", 0.5f},          {"Level", 0.25f},
        {"Scan Rate", 0.8f}, {"Ascii Invert", 1.0f}, {"EQ3 Node 2 Gain", 0.75f},
        {"View", 1.0f},
    };
    for (const auto& change : changes)
        if (auto* p = parameterNamed(*source, change.name))
        {
            ASSERT_GT(std::abs(p->getDefaultValue() - change.normalised), 0.1f) << change.name;
            p->setValueNotifyingHost(change.normalised);
        }

    // Hosts hand parameter changes to the processor with the next block.
    processSilence(*source, blockSize);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);
    source->releaseResources();

    auto restored = loadPlugin(48000.0, blockSize);
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const auto& before = source->getParameters();
    const auto& after = restored->getParameters();
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(before[i]->getName(1024));
        EXPECT_NEAR(after[i]->getValue(), before[i]->getValue(), 1.0e-6f);
        EXPECT_EQ(after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText());
    }

    // The comparison above would also hold if nothing had changed, so the changes must be in the restored
    // copy.
    for (const auto& change : changes)
        if (auto* p = parameterNamed(*restored, change.name))
        {
            EXPECT_NEAR(p->getValue(), change.normalised, 0.02f) << change.name;
            EXPECT_NE(p->getCurrentValueAsText(), p->getText(p->getDefaultValue(), 1024)) << change.name;
        }
}

// A host reads back what a parameter holds, saves, changes things and restores: every parameter must read as
// before. The plug-in holds the nearest step of an in-between value and tells the host so (pluginval's "not
// restored on setStateInformation").
TEST(Vst3Host, StateBringsBackEveryParameterAsTheHostReadIt)
{
    constexpr int blockSize = 256;
    auto plugin = loadPlugin(48000.0, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, blockSize);
    ASSERT_EQ(ourParameterCount(*plugin), expectedParameterCount);
    const auto& hosted = plugin->getParameters();

    juce::Random random(20251215);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        setRandomValues(*plugin, random);
        settleOnSteps(*plugin, blockSize);
        const auto read = readValues(*plugin);
        int stepped = 0;
        for (int i = 0; i < ourParameterCount(*plugin); ++i)
        {
            EXPECT_TRUE(readsAsStep(*hosted[i], read[static_cast<size_t>(i)]))
                << hosted[i]->getName(1024) << " reads " << read[static_cast<size_t>(i)]
                << ", between its steps";
            if (hosted[i]->getNumSteps() < juce::AudioProcessor::getDefaultNumParameterSteps())
                ++stepped;
        }
        // The host sees ten toggles and fourteen choices as stepped; whole-number parameters look continuous
        // to it, but hold whole numbers all the same.
        EXPECT_EQ(stepped, 24);

        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u);
        setRandomValues(*plugin, random);
        settleOnSteps(*plugin, blockSize);
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        expectValues(*plugin, read);
    }
    plugin->releaseResources();
}
} // namespace
