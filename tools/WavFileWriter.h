#pragma once

#include "CheckedFileStream.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace CommandLine
{
// 32-bit float WAV with the 18-byte format chunk and the fact chunk that non-PCM data calls for (JUCE and
// libsndfile write a 16-byte chunk or the extensible form, and sox warns about both); RF64 past 4 GB.
class WavFileWriter
{
public:
    WavFileWriter(const juce::File& file, double sampleRate, int channels);

    juce::Result write(const juce::AudioBuffer<float>& buffer, int start, int n);
    // Completes the header; the file is whole only when this succeeds.
    juce::Result close();

private:
    CheckedFileStream out;
    int numChannels;
    juce::uint64 dataBytes = 0;
    std::vector<float> interleaved;
};

// Writes a whole buffer as a 32-bit float WAV.
juce::Result writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace CommandLine
