#pragma once

#include "core/TessarineProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace TestSupport
{
// Sets a parameter in real units (choices by index, bools as 0/1).
void setParameter(juce::AudioProcessor& processor, const juce::String& id, float plainValue);
float getParameter(juce::AudioProcessor& processor, const juce::String& id);

// A host play head with fixed tempo; ppq follows the samples handed to process().
class FakePlayHead : public juce::AudioPlayHead
{
public:
    bool provide = true;
    bool playing = true;
    bool hasPpq = true;
    double bpm = 120.0;
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override;
};

using Signal = std::vector<std::vector<float>>; // [channel][sample]

Signal makeNoise(int channels, int length, float amplitude, unsigned seed);
Signal makeSine(int channels, int length, double frequency, double rate, float amplitude);

// Runs the signal through the processor in blocks whose sizes cycle through blockSizes.
Signal process(juce::AudioProcessor& processor, const Signal& input, const std::vector<int>& blockSizes,
               FakePlayHead* playHead = nullptr, double rate = 48000.0);

// Prepares a processor with a stereo or mono layout at the given rate.
void prepare(juce::AudioProcessor& processor, double rate, int channels = 2, int blockSize = 512);

// Encodes a picture built by draw() on a width x height canvas.
juce::MemoryBlock makePicture(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                              bool jpeg = false, bool transparentBackground = false);

// A picture whose upper half is white and lower half black.
juce::MemoryBlock upperHalfWhitePng(int width = 64, int height = 48);

double rms(const std::vector<float>& x, size_t begin, size_t end);
} // namespace TestSupport
