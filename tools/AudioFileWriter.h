#pragma once

// Audio file output through libsndfile, in the formats users deliver: WAV (RF64 past 4 GB), AIFF and FLAC, as
// 16- or 24-bit integers with TPDF dither or as 32-bit float. The bytes go through a CheckedFileStream, so a
// full disk or a file-size limit is reported with its reason.
#include "CheckedFileStream.h"
#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

struct sf_private_tag;

namespace CommandLine
{
struct OutputFormat
{
    enum class Container
    {
        wav,
        aiff,
        flac
    };
    Container container = Container::wav;
    int bits = 32; // 16 or 24 are integers, 32 is float
    bool dither = true;

    juce::String extension() const;
};

// The format an output file's name and --bits / --no-dither ask for; a usage error, before any work, for an
// unknown extension, a depth the container cannot hold or a container this build cannot write.
OutputFormat outputFormatFor(const juce::String& extension, const Options& options);

class AudioFileWriter
{
public:
    // frameBound: at most this many frames will be written; past 4 GB of them a WAV is written as RF64.
    AudioFileWriter(const juce::File& file, const OutputFormat& format, double sampleRate, int channels,
                    juce::int64 frameBound);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    juce::Result write(const juce::AudioBuffer<float>& buffer, int start, int n);
    // Completes the file; it is whole only when this succeeds.
    juce::Result close();

    struct Stream;

private:
    juce::Result failure();

    std::unique_ptr<Stream> stream;
    sf_private_tag* handle = nullptr;
    OutputFormat format;
    int numChannels;
    juce::Random dither;
    std::vector<float> floats;
    std::vector<int> ints;
};

juce::Result writeAudioFile(const juce::File& file, const OutputFormat& format,
                            const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace CommandLine
