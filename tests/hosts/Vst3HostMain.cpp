// The test program of the VST3 host tests: JUCE running, and X errors from the host's windows ignored.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

void ignoreXErrors();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
