#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Every parameter as the processor holds it, one "id value" line each, in host order.
juce::String describeParameters(juce::AudioProcessor& processor)
{
    juce::String text;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        char number[32];
        std::snprintf(number, sizeof(number), "%.9g",
                      static_cast<double>(ranged->convertFrom0to1(ranged->getValue())));
        text << ranged->getParameterID() << " " << number << "\n";
    }
    return text;
}

// States saved by an earlier version keep restoring to the parameters they were saved with. The expected
// listing sits beside each state; a missing one is written from what this build restores, and the test
// fails so that it is looked at before it is checked in.
TEST(SavedStateFixturesTest, EveryEarlierStateRestoresToItsParameters)
{
    const juce::File folder(TESSARINE_SAVED_STATES);
    const auto states = folder.findChildFiles(juce::File::findFiles, false, "*.tss");
    ASSERT_GE(states.size(), 10);
    for (const auto& state : states)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(state.loadFileAsData(bytes));
        TessarineProcessor processor;
        ASSERT_TRUE(processor.restoreState(bytes.getData(), static_cast<int>(bytes.getSize())))
            << state.getFileName();
        EXPECT_EQ(processor.getImageName().isNotEmpty(), state.getFileName() != "defaults.tss")
            << state.getFileName();

        const auto listing = state.withFileExtension("params");
        const auto restored = describeParameters(processor);
        if (!listing.existsAsFile())
        {
            listing.replaceWithText(restored, false, false, "\n");
            ADD_FAILURE() << "wrote " << listing.getFullPathName() << "; check it before checking it in";
            continue;
        }
        EXPECT_EQ(restored, listing.loadFileAsString()) << state.getFileName();
    }
}
} // namespace
