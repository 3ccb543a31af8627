#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>

namespace CommandLine
{
// An output file that keeps the reason of its first failure. JUCE's FileOutputStream drops it when the system
// writes only part of a buffer, which is how a full disk or a file-size limit first shows.
class CheckedFileStream : public juce::OutputStream
{
public:
    explicit CheckedFileStream(const juce::File& file);
    ~CheckedFileStream() override;
    CheckedFileStream(const CheckedFileStream&) = delete;
    CheckedFileStream& operator=(const CheckedFileStream&) = delete;

    void flush() override;
    bool setPosition(juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write(const void* data, size_t size) override;

    bool ok() const { return status.wasOk(); }
    // Flushes and closes; the first failure since opening, if any.
    juce::Result close();

private:
    bool failed();

    // Ours, not the C library's: glibc ignores the size asked for when it allocates the buffer itself.
    static constexpr size_t bufferSize = 1 << 18;
    std::unique_ptr<char[]> buffer;
    std::FILE* file;
    juce::Result status = juce::Result::ok();
};
} // namespace CommandLine
