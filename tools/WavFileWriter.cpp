/*
 * Streams float samples into a WAV file: the constructor lays down a 94-byte header with zero
 * sizes, write() appends interleaved samples and counts their bytes, and close() seeks back to
 * fill in the sizes. The total is known only at close(), so that is where RIFF or RF64 is chosen.
 * writeWavFile runs these steps for one buffer, skipping close() if the write failed.
 */
#include "WavFileWriter.h"

#include <cmath>

namespace CommandLine
{
namespace
{
constexpr juce::int64 ds64Position = 12;
constexpr juce::int64 headerBytes = 94;
constexpr juce::uint64 riff32Limit = 0xffffffffu;
} // namespace

WavFileWriter::WavFileWriter(const juce::File& file, double sampleRate, int channels)
    : out(file), numChannels(channels)
{
    const auto rate = static_cast<int>(std::lround(sampleRate));
    const auto blockAlign = static_cast<short>(4 * channels);
    // The header of an empty file; close() fills in the sizes. The JUNK chunk keeps room for the ds64
    // chunk RF64 needs. Every failure is kept by the stream and reported by write() or close().
    out.write("RIFF", 4);
    out.writeInt(0);
    out.write("WAVEJUNK", 8);
    out.writeInt(28);
    out.writeRepeatedByte(0, 28);
    out.write("fmt ", 4);
    out.writeInt(18);
    out.writeShort(3); // IEEE float
    out.writeShort(static_cast<short>(channels));
    out.writeInt(rate);
    out.writeInt(rate * blockAlign);
    out.writeShort(blockAlign);
    out.writeShort(32);
    out.writeShort(0); // no extension, said explicitly
    out.write("fact", 4);
    out.writeInt(4);
    out.writeInt(0);
    out.write("data", 4);
    out.writeInt(0);
    jassert(out.getPosition() == headerBytes);
}

juce::Result WavFileWriter::write(const juce::AudioBuffer<float>& buffer, int start, int n)
{
    // Sample i of channel c goes to i * numChannels + c, so in stereo the right sample of frame 1
    // is at index 3.
    interleaved.resize(static_cast<size_t>(n * numChannels));
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* source = buffer.getReadPointer(c, start);
        for (int i = 0; i < n; ++i)
            interleaved[static_cast<size_t>(i * numChannels + c)] = source[i];
    }
    for (const auto sample : interleaved)
        if (!out.writeFloat(sample))
            return out.close();
    // Counted only once the whole block has been written; close() derives all the sizes from this
    // total.
    dataBytes += interleaved.size() * sizeof(float);
    return juce::Result::ok();
}

juce::Result WavFileWriter::close()
{
    const auto riffBytes = static_cast<juce::uint64>(headerBytes - 8) + dataBytes;
    const auto sampleFrames = dataBytes / static_cast<juce::uint64>(4 * numChannels);
    // The RIFF size is 86 bytes more than the data, so data above 4294967209 bytes switches to
    // RF64.
    const bool rf64 = riffBytes > riff32Limit;
    const auto as32 = [rf64](juce::uint64 value) { return static_cast<int>(rf64 ? riff32Limit : value); };
    out.setPosition(0);
    out.write(rf64 ? "RF64" : "RIFF", 4);
    out.writeInt(as32(riffBytes));
    // Id, size and 28 bytes of payload cover the JUNK chunk exactly, so the format chunk at offset
    // 48 stays intact.
    if (rf64)
    {
        out.setPosition(ds64Position);
        out.write("ds64", 4);
        out.writeInt(28);
        out.writeInt64(static_cast<juce::int64>(riffBytes));
        out.writeInt64(static_cast<juce::int64>(dataBytes));
        out.writeInt64(static_cast<juce::int64>(sampleFrames));
        out.writeInt(0);
    }
    // The fact chunk's frame count is at offset 82, the data size at 90.
    out.setPosition(headerBytes - 12);
    out.writeInt(as32(sampleFrames));
    out.setPosition(headerBytes - 4);
    out.writeInt(as32(dataBytes));
    return out.close();
}

juce::Result writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    WavFileWriter writer(file, sampleRate, buffer.getNumChannels());
    const auto written = writer.write(buffer, 0, buffer.getNumSamples());
    return written.failed() ? written : writer.close();
}
} // namespace CommandLine
