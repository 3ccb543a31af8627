#include "CliFixture.h"
#include "core/StateRevisions.h"

namespace
{
// A state from a newer format renders and saves with what this version knows; the user reads why on stderr,
// and the command still succeeds.
TEST_F(CliFixture, ANewerStateIsTakenInPartAndSaysSo)
{
    const auto future = juce::File(TESSARINE_FORMAT_FIXTURES).getChildFile("future-format.tss");
    const auto r = run({"state", "save", "--state", future.getFullPathName(), "--out", path("saved.tss")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.output.contains("future-format.tss: Saved by a newer Tessarine")) << r.output;

    juce::MemoryBlock bytes;
    ASSERT_TRUE(juce::File(path("saved.tss")).loadFileAsData(bytes));
    const auto saved = juce::ValueTree::readFromData(bytes.getData(), bytes.getSize());
    EXPECT_EQ(static_cast<int>(saved.getProperty("formatVersion")), StateRevisions::current);
    EXPECT_FALSE(saved.getChildWithName("FRAMES").isValid());
    EXPECT_FALSE(saved.getChildWithName("PARAMETERS").getChildWithProperty("id", "future_knob").isValid());

    const auto older = juce::File(TESSARINE_SAVED_STATES).getChildFile("effects.tss");
    const auto quiet = run({"state", "save", "--state", older.getFullPathName(), "--out", path("older.tss")});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
}
} // namespace
