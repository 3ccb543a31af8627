#include "CliFixture.h"

namespace
{
// What each saved state of an earlier version renders is kept beside it (see make-fixtures.sh there); the
// same state, input and options must render the same samples, bit for bit, in every later version (the
// file's header may change with the writer).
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
        const auto rendered = readWav(out);
        const auto expected = readWav(state.withFileExtension("wav").getFullPathName());
        ASSERT_FALSE(expected.samples.empty()) << state.getFileName();
        EXPECT_EQ(rendered.rate, expected.rate) << state.getFileName();
        EXPECT_TRUE(rendered.samples == expected.samples) << state.getFileName() << " renders differently";
    }
}
} // namespace
