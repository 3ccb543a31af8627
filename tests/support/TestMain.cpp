#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE is up before the first fixture builds anything (fixtures construct members before SetUp runs)
// and shut down after the last test, while its singletons still exist, so the leak detector sees the
// end state of the tests and not a half-torn-down runtime.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
