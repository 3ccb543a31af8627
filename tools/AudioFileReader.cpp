/*
 * Opens an audio file through libsndfile, turns down what the command line does not handle, and
 * hands out the samples in order as separate channels. The constructor does the checking; readNext
 * then serves each request from an interleaved read-ahead buffer whose fill and position last
 * between calls, so a request carries on where the previous one ended.
 */
#include "AudioFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace CommandLine
{
void AudioFileReader::Closer::operator()(sf_private_tag* file) const
{
    sf_close(file);
}

AudioFileReader::AudioFileReader(const juce::File& file) : name(file.getFileName())
{
    checkReadable(file);
    SF_INFO info{};
    handle.reset(sf_open(file.getFullPathName().toRawUTF8(), SFM_READ, &info));
    if (handle == nullptr)
        fail(exitFailure, "Couldn't read " + name +
                              ": not a WAV, AIFF, FLAC or Ogg Vorbis file (libsndfile: " +
                              juce::String(sf_strerror(nullptr)).trimCharactersAtEnd(".") + ")");
    // fail throws, and handle is already constructed by now, so a refusal here still closes the
    // file through Closer.
    if (info.channels < 1 || info.channels > 2)
        fail(exitFailure,
             name + " has " + juce::String(info.channels) + " channels; only mono and stereo are supported");
    if (info.samplerate < minimumSampleRate || info.samplerate > maximumSampleRate)
        fail(exitFailure, name + " has a sample rate of " + juce::String(info.samplerate) +
                              " Hz; only 8 kHz to 768 kHz are supported");
    if (info.frames < 0 || info.frames == SF_COUNT_MAX)
        fail(exitFailure, "Couldn't read " + name + ": its length is unknown");
    numChannels = info.channels;
    rate = static_cast<double>(info.samplerate);
    frames = static_cast<juce::int64>(info.frames);
}

void AudioFileReader::readNext(juce::AudioBuffer<float>& buffer, int start, int n)
{
    constexpr int chunkFrames = 32768;
    interleaved.resize(static_cast<size_t>(chunkFrames * numChannels));
    for (int done = 0; done < n;)
    {
        // Nothing is left over from the last chunk. Both counts start at 0, so the first call
        // reads at once.
        if (used == buffered)
        {
            buffered = static_cast<int>(sf_readf_float(handle.get(), interleaved.data(), chunkFrames));
            used = 0;
            // A short read is either the end of the file or an error; only sf_error tells them
            // apart.
            if (buffered < chunkFrames && sf_error(handle.get()) != SF_ERR_NO_ERROR)
                fail(exitFailure, "Couldn't read " + name + ": " + juce::String(sf_strerror(handle.get())));
            if (buffered == 0)
            {
                for (int c = 0; c < numChannels; ++c)
                    buffer.clear(c, start + done, n - done);
                return;
            }
        }
        const auto take = std::min(n - done, buffered - used);
        for (int c = 0; c < numChannels; ++c)
        {
            auto* dest = buffer.getWritePointer(c, start + done);
            // In stereo with used = 10, the right sample for i = 2 sits at (10 + 2) * 2 + 1 = 25.
            for (int i = 0; i < take; ++i)
                dest[i] = interleaved[static_cast<size_t>((used + i) * numChannels + c)];
        }
        used += take;
        done += take;
    }
}
} // namespace CommandLine
