/*
 * Writes a file through C stdio and remembers why it first went wrong. A failing call goes to
 * failed(), which turns errno into the status; from then on writes and seeks are refused, and
 * close hands the status back.
 */
#include "CheckedFileStream.h"

#include <cerrno>
#include <cstring>

namespace CommandLine
{
CheckedFileStream::CheckedFileStream(const juce::File& target)
    : buffer(new char[bufferSize]), file(std::fopen(target.getFullPathName().toRawUTF8(), "wb"))
{
    if (file == nullptr)
        failed();
    // Rendered audio arrives in blocks of a few kilobytes; write it in fewer, larger calls.
    else if (std::setvbuf(file, buffer.get(), _IOFBF, bufferSize) != 0)
        failed();
}

CheckedFileStream::~CheckedFileStream()
{
    // Must come before the members go: stdio uses buffer until fclose.
    close();
}

bool CheckedFileStream::failed()
{
    // Keeps the first reason, and returns false so callers can end with "|| failed()".
    if (status.wasOk())
        status = juce::Result::fail(errno != 0 ? juce::String(std::strerror(errno))
                                               : juce::String("write failed"));
    return false;
}

void CheckedFileStream::flush()
{
    if (file != nullptr && status.wasOk() && std::fflush(file) != 0)
        failed();
}

bool CheckedFileStream::setPosition(juce::int64 position)
{
    if (file == nullptr || !status.wasOk())
        return false;
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 || failed();
}

juce::int64 CheckedFileStream::getPosition()
{
    return file != nullptr ? static_cast<juce::int64>(ftello(file)) : 0;
}

bool CheckedFileStream::write(const void* data, size_t size)
{
    if (file == nullptr || !status.wasOk())
        return false;
    // A value left by some earlier call would otherwise be reported as the reason.
    errno = 0;
    return std::fwrite(data, 1, size, file) == size || failed();
}

juce::Result CheckedFileStream::close()
{
    if (file != nullptr)
    {
        flush();
        errno = 0;
        if (std::fclose(file) != 0)
            failed();
        // Makes a second close, such as the destructor's, return just the status.
        file = nullptr;
    }
    return status;
}
} // namespace CommandLine
