/*
 * Picks an output format from an extension and the options, then encodes float buffers to it
 * through libsndfile. libsndfile is opened on callbacks, so its bytes go to the CheckedFileStream
 * inside Stream, which keeps the system's reason when a write fails. The constructor reports
 * nothing itself: it leaves a null handle, and write and close then return failure(). Callers
 * construct, write as often as they need, and call close, whose result settles whether the file is
 * complete.
 */
#include "AudioFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CommandLine
{
// The user data handed to the libsndfile callbacks. length is kept apart from the position because
// libsndfile seeks back to rewrite headers, and the position is then no longer the end.
struct AudioFileWriter::Stream
{
    explicit Stream(const juce::File& file) : out(file) {}
    CheckedFileStream out;
    sf_count_t length = 0;
};

namespace
{
using Stream = AudioFileWriter::Stream;

// WAV and AIFF count their bytes in 32 bits; leave room for the header.
constexpr juce::int64 riff32Limit = 0xffffffffLL - 65536;
// Same input, same bytes: the dither's noise starts from the same seed every time.
constexpr juce::int64 ditherSeed = 0x7e55a21e;

sf_count_t streamLength(void* user)
{
    return static_cast<Stream*>(user)->length;
}

sf_count_t streamSeek(sf_count_t offset, int whence, void* user)
{
    auto& stream = *static_cast<Stream*>(user);
    // SEEK_SET is the remaining case and counts from 0. With SEEK_END, a length of 1000 and an
    // offset of -4 give 996.
    const auto base = whence == SEEK_CUR ? stream.out.getPosition() : whence == SEEK_END ? stream.length : 0;
    const auto target = base + offset;
    return stream.out.setPosition(target) ? target : -1;
}

// Nothing is read back from a file being written.
sf_count_t streamRead(void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t streamWrite(const void* data, sf_count_t count, void* user)
{
    auto& stream = *static_cast<Stream*>(user);
    if (!stream.out.write(data, static_cast<size_t>(count)))
        return 0;
    // Rewriting 44 header bytes at the start of a 1000-byte file leaves the length at max(1000,
    // 44) = 1000.
    stream.length = std::max<sf_count_t>(stream.length, stream.out.getPosition());
    return count;
}

sf_count_t streamTell(void* user)
{
    return static_cast<Stream*>(user)->out.getPosition();
}

int majorFormat(OutputFormat::Container container, bool rf64)
{
    switch (container)
    {
    case OutputFormat::Container::aiff:
        return SF_FORMAT_AIFF;
    case OutputFormat::Container::flac:
        return SF_FORMAT_FLAC;
    case OutputFormat::Container::wav:
        break;
    }
    // rf64 matters for WAV alone; the other containers have returned by now.
    return rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
}

int subFormat(int bits)
{
    return bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
}

// Whether this build's libsndfile was built with the codec of a major format (the Windows one has no FLAC).
bool canWrite(int major)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i)
    {
        SF_FORMAT_INFO info{};
        // The format field goes in as an index into the list and comes back as the format code to
        // compare with.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.format == major)
            return true;
    }
    return false;
}
} // namespace

juce::String OutputFormat::extension() const
{
    switch (container)
    {
    case Container::aiff:
        return "aiff";
    case Container::flac:
        return "flac";
    case Container::wav:
        break;
    }
    return "wav";
}

OutputFormat outputFormatFor(const juce::String& extension, const Options& options)
{
    OutputFormat format;
    // The dot is optional and case is ignored: ".WAV" and "wav" both become "wav".
    const auto ext = extension.toLowerCase().trimCharactersAtStart(".");
    if (ext == "wav")
        format.container = OutputFormat::Container::wav;
    else if (ext == "aif" || ext == "aiff")
        format.container = OutputFormat::Container::aiff;
    else if (ext == "flac")
        format.container = OutputFormat::Container::flac;
    else
        fail(exitUsage, (ext.isEmpty() ? juce::String("the output has no extension")
                                       : "'." + ext + "' is not a format tessarine writes") +
                            "; use .wav, .aif, .aiff or .flac");

    const bool flac = format.container == OutputFormat::Container::flac;
    const auto bits = options.values.find("--bits");
    // Without --bits the depth is 32-bit float, except for FLAC, which has no float and gets 24.
    if (bits == options.values.end())
        format.bits = flac ? 24 : 32;
    else if (bits->second == "16" || bits->second == "24")
        format.bits = bits->second.getIntValue();
    else if (bits->second == "32f")
        format.bits = 32;
    else
        fail(exitUsage, "--bits: '" + bits->second + "' is not 16, 24 or 32f");
    // Only an explicit --bits 32f gets here with FLAC, since its default is 24.
    if (flac && format.bits == 32)
        fail(exitUsage, "FLAC holds 16- or 24-bit integers, not 32-bit float; use --bits 16 or 24, or .wav");
    if (!canWrite(majorFormat(format.container, false)))
        fail(exitUsage, "this build cannot write ." + format.extension() +
                            " files (its libsndfile has no codec for them); use .wav or .aiff");
    format.dither = options.flags.count("--no-dither") == 0;
    return format;
}

AudioFileWriter::AudioFileWriter(const juce::File& file, const OutputFormat& outputFormat, double sampleRate,
                                 int channels, juce::int64 frameBound)
    : stream(std::make_unique<Stream>(file)), format(outputFormat), numChannels(channels), dither(ditherSeed)
{
    // An upper bound on the sample data. One hour of 48 kHz stereo float is 172,800,000 * 2 * 4 =
    // 1,382,400,000 bytes, below the limit, so it stays a plain WAV.
    const auto bytes = frameBound * channels * (format.bits / 8);
    if (bytes > riff32Limit && format.container == OutputFormat::Container::aiff)
    {
        // The null stream is what failure() later recognises as the AIFF size limit, so it must be
        // reset, not just closed.
        stream->out.close();
        stream.reset();
        return;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = majorFormat(format.container, bytes > riff32Limit) | subFormat(format.bits);
    static SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, streamWrite, streamTell};
    // If the file did not open, handle stays null and failure() gives the stream's reason.
    if (stream->out.ok())
        handle = sf_open_virtual(&io, SFM_WRITE, &info, stream.get());
    // The PEAK chunk carries the time of writing, which would make every render's bytes differ.
    if (handle != nullptr)
        sf_command(handle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioFileWriter::~AudioFileWriter()
{
    // Reached with a handle only when close() has not run. stream is destroyed after this body, so
    // the callbacks still have it while libsndfile finishes.
    if (handle != nullptr)
        sf_close(handle);
}

// Goes from the most specific cause to the least. The system's reason comes before libsndfile's,
// which knows only that a callback fell short. With a null handle, sf_strerror describes the
// failed open.
juce::Result AudioFileWriter::failure()
{
    if (stream == nullptr)
        return juce::Result::fail("AIFF cannot hold more than 4 GB; write .wav (RF64) or .flac");
    if (!stream->out.ok())
        return stream->out.close();
    return juce::Result::fail("libsndfile: " + juce::String(sf_strerror(handle)).trimCharactersAtEnd("."));
}

juce::Result AudioFileWriter::write(const juce::AudioBuffer<float>& buffer, int start, int n)
{
    if (handle == nullptr)
        return failure();
    const auto count = static_cast<size_t>(n * numChannels);
    floats.resize(count);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* source = buffer.getReadPointer(c, start);
        for (int i = 0; i < n; ++i)
            floats[static_cast<size_t>(i * numChannels + c)] = source[i];
    }
    sf_count_t written = 0;
    if (format.bits == 32)
    {
        written = sf_writef_float(handle, floats.data(), n);
    }
    else
    {
        // Quantised here rather than by libsndfile, which neither dithers nor rounds: libsndfile takes the
        // value in the top bits of an int and drops the rest.
        const auto scale = static_cast<float>(1 << (format.bits - 1));
        // For 16 bits, scale is 32768 and top is 32767: a sample of 1.0 scales to 32768 and is
        // clamped to 32767, while -1.0 gives -32768, which fits.
        const auto top = static_cast<long>(scale) - 1;
        const auto shift = 32 - format.bits;
        ints.resize(count);
        for (size_t k = 0; k < count; ++k)
        {
            auto value = floats[k] * scale;
            if (format.dither)
                value += dither.nextFloat() - dither.nextFloat(); // triangular, two steps wide
            const auto step = std::clamp(std::lrint(value), -top - 1, top);
            // Moves the step into the top bits, as unsigned so that shifting a negative value is
            // well defined: at 16 bits, step -1 becomes 0xffff0000, which is -65536 as an int.
            ints[k] = static_cast<int>(static_cast<std::uint32_t>(step) << shift);
        }
        written = sf_writef_int(handle, ints.data(), n);
    }
    // The sf_writef functions count frames, not samples, hence the comparison with n.
    return written == n ? juce::Result::ok() : failure();
}

juce::Result AudioFileWriter::close()
{
    if (handle == nullptr)
        return failure();
    // libsndfile goes first, because closing it can still write through the callbacks, which need
    // the stream open. Clearing handle keeps the destructor from closing it twice.
    const auto closed = sf_close(handle);
    handle = nullptr;
    const auto status = stream->out.close();
    // A full disk may show only when the last buffered bytes are flushed here, and the system's
    // reason says more than libsndfile's code.
    if (status.failed())
        return status;
    return closed == 0 ? juce::Result::ok()
                       : juce::Result::fail("libsndfile: " + juce::String(sf_error_number(closed)));
}

juce::Result writeAudioFile(const juce::File& file, const OutputFormat& format,
                            const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    AudioFileWriter writer(file, format, sampleRate, buffer.getNumChannels(), buffer.getNumSamples());
    const auto written = writer.write(buffer, 0, buffer.getNumSamples());
    return written.failed() ? written : writer.close();
}
} // namespace CommandLine
