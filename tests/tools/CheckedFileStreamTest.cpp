#include "../../tools/CheckedFileStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A render hands over a few kilobytes per block; each system call costs more than the copy on a busy machine,
// so a quarter megabyte gathers before anything reaches the file.
TEST(CheckedFileStreamTest, BlocksGatherInOneLargeBufferBeforeTheyReachTheFile)
{
    const juce::TemporaryFile temporary(".bin");
    const auto& file = temporary.getFile();
    const std::vector<char> block(4096, 'x');
    CommandLine::CheckedFileStream out(file);
    ASSERT_TRUE(out.ok());
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(out.write(block.data(), block.size()));
    EXPECT_EQ(file.getSize(), 0) << "written through before the buffer filled";
    EXPECT_EQ(out.getPosition(), 63 * 4096);

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(out.write(block.data(), block.size()));
    EXPECT_EQ(file.getSize(), 64 * 4096) << "a full buffer goes out whole";
    ASSERT_TRUE(out.close().wasOk());
    EXPECT_EQ(file.getSize(), 65 * 4096);
}
} // namespace
