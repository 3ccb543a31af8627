/*
 * Helpers that let tests drive an audio processor without a host and make the signals and pictures
 * to feed it. A test usually calls prepare, sets parameters by ID, then passes a signal to
 * process, which cuts it into blocks, moves the fake play head along and collects the output.
 * Signals are generated from fixed formulas or a seed, so a run can be repeated exactly.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace TestSupport
{
// Searches by ID and throws when none matches, so a misspelt ID fails the test instead of passing
// unnoticed.
static juce::RangedAudioParameter& parameterFor(juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p); ranged->getParameterID() == id)
            return *ranged;
    throw std::runtime_error("no parameter " + id.toStdString());
}

void setParameter(juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto& p = parameterFor(processor, id);
    // The processor's parameters hold normalised values from 0 to 1, so the plain value goes
    // through the parameter's own range first.
    p.setValueNotifyingHost(p.convertTo0to1(plainValue));
}

float getParameter(juce::AudioProcessor& processor, const juce::String& id)
{
    auto& p = parameterFor(processor, id);
    return p.convertFrom0to1(p.getValue());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    // Tests can imitate two kinds of sparse host: one that gives no position at all, and one that
    // gives tempo but no ppq.
    if (!provide)
        return {};
    PositionInfo info;
    info.setBpm(bpm);
    if (hasPpq)
        info.setPpqPosition(ppq);
    info.setIsPlaying(playing);
    return info;
}

Signal makeNoise(int channels, int length, float amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    Signal s(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length)));
    // One generator runs on through the channels, so they differ from each other while the same
    // seed repeats the whole signal. Values lie between -amplitude and +amplitude.
    for (auto& ch : s)
        for (auto& x : ch)
            x = amplitude *
                (static_cast<float>(rng()) / static_cast<float>(std::mt19937::max()) * 2.0f - 1.0f);
    return s;
}

Signal makeSine(int channels, int length, double frequency, double rate, float amplitude)
{
    Signal s(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length)));
    // Every channel gets the same sine, starting at phase zero.
    for (auto& ch : s)
        for (size_t i = 0; i < ch.size(); ++i)
            ch[i] = amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                            frequency * static_cast<double>(i) / rate));
    return s;
}

void prepare(juce::AudioProcessor& processor, double rate, int channels, int blockSize)
{
    // A count other than 1 means stereo.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    // The layout is set before prepareToPlay, so the processor prepares for the channels it will
    // be given.
    processor.setBusesLayout(layout);
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
}

Signal process(juce::AudioProcessor& processor, const Signal& input, const std::vector<int>& blockSizes,
               FakePlayHead* playHead, double rate)
{
    const auto channels = static_cast<int>(input.size());
    // Needs at least one channel, channels of equal length, and block sizes with a positive entry,
    // or the loop never advances.
    const auto length = static_cast<int>(input[0].size());
    Signal output = input;
    processor.setPlayHead(playHead);
    juce::MidiBuffer midi;
    int done = 0;
    size_t which = 0;
    while (done < length)
    {
        // The last block is cut to what remains: 1000 samples with sizes {512, 64} run as 512, 64,
        // 424.
        const auto n = std::min(blockSizes[which++ % blockSizes.size()], length - done);
        juce::AudioBuffer<float> buffer(channels, n);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, n);
        // Quarter notes at the block's first sample: at 120 bpm and 48000 Hz, sample 24000 is
        // 24000 * 120 / (60 * 48000) = 1.
        if (playHead != nullptr)
            playHead->ppq = static_cast<double>(done) * playHead->bpm / (60.0 * rate);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + n,
                      output[static_cast<size_t>(c)].begin() + done);
        done += n;
    }
    // The play head belongs to the caller and may be gone before the processor is, so no pointer
    // to it stays behind.
    processor.setPlayHead(nullptr);
    return output;
}

juce::MemoryBlock makePicture(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                              bool jpeg, bool transparentBackground)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        // Scoped so that the drawing context is gone before the image is encoded.
        juce::Graphics g(image);
        if (!transparentBackground)
            g.fillAll(juce::Colours::black);
        draw(g);
    }
    juce::MemoryOutputStream out;
    if (jpeg)
    {
        juce::JPEGImageFormat format;
        format.setQuality(1.0f);
        format.writeImageToStream(image, out);
    }
    else
    {
        juce::PNGImageFormat format;
        format.writeImageToStream(image, out);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock upperHalfWhitePng(int width, int height)
{
    return makePicture(width, height,
                       [width, height](juce::Graphics& g)
                       {
                           g.setColour(juce::Colours::white);
                           // Integer division: with an odd height the extra row is black.
                           g.fillRect(0, 0, width, height / 2);
                       });
}

double rms(const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (auto i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    // The range excludes end; an empty one gives 0 instead of dividing by zero.
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, end - begin)));
}
} // namespace TestSupport
