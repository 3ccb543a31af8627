#pragma once

// Audio file input for the command line goes through libsndfile, which reads what users bring (WAV of every
// flavour, AIFF, FLAC, Ogg Vorbis); the plug-in itself never links it.
#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

struct sf_private_tag;

namespace CommandLine
{
constexpr int minimumSampleRate = 8000;
constexpr int maximumSampleRate = 768000;

class AudioFileReader
{
public:
    // Fails the command with the reason when the file cannot be read, is not audio, has more than two
    // channels or a sample rate outside minimumSampleRate to maximumSampleRate.
    explicit AudioFileReader(const juce::File& file);

    int channels() const { return numChannels; }
    double sampleRate() const { return rate; }
    juce::int64 length() const { return frames; }

    // Reads the next n frames into the buffer from sample start; what lies past the end is silence.
    void readNext(juce::AudioBuffer<float>& buffer, int start, int n);

private:
    struct Closer
    {
        void operator()(sf_private_tag* file) const;
    };

    juce::String name;
    std::unique_ptr<sf_private_tag, Closer> handle;
    int numChannels = 0;
    double rate = 0.0;
    juce::int64 frames = 0;
    // Read ahead in large chunks: a render asks for a block at a time.
    std::vector<float> interleaved;
    int buffered = 0;
    int used = 0;
};
} // namespace CommandLine
