#include "CliFixture.h"

namespace
{
// What each saved state of an earlier version renders is kept beside it (see make-fixtures.sh there); the
// same state, input and options must render the same bytes in every later version.
TEST_F(CliFixture, EarlierStatesRenderTheAudioTheyRenderedWhenSaved)
{
    const juce::File fixtures(TESSARINE_SAVED_STATES);
    const auto states = fixtures.findChildFiles(juce::File::findFiles, false, "*.tss");
    ASSERT_GE(states.size(), 10);
    for (const auto& state : states)
    {
        const auto out = path(state.getFileNameWithoutExtension() + ".wav");
        const auto r = run({"render", "--in", fixtures.getChildFile("input.wav").getFullPathName(), "--out",
                            out, "--state", state.getFullPathName(), "--bpm", "400", "--tail", "0"});
        ASSERT_EQ(r.exitCode, 0) << state.getFileName() << ": " << r.output;
        juce::MemoryBlock rendered;
        juce::MemoryBlock expected;
        ASSERT_TRUE(juce::File(out).loadFileAsData(rendered));
        ASSERT_TRUE(state.withFileExtension("wav").loadFileAsData(expected)) << state.getFileName();
        EXPECT_TRUE(rendered == expected) << state.getFileName() << " renders differently";
    }
}
} // namespace
