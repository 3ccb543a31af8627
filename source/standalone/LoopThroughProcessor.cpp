/*
 * Mixes a looping recording into each incoming block, resampled by linear interpolation, and then
 * lets the inner effect process the same buffer in place. The message thread replaces the
 * recording and rewinds the read position under one lock, so the position always belongs to the
 * current recording. Preparation records the device rate that sets the playback step, and is
 * passed on to the effect if there is one.
 */
#include "LoopThroughProcessor.h"

LoopThroughProcessor::LoopThroughProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

LoopThroughProcessor::~LoopThroughProcessor() = default;

void LoopThroughProcessor::setLoop(juce::AudioBuffer<float> audio, double audioSampleRate)
{
    auto next = std::make_unique<Loop>();
    next->audio = std::move(audio);
    next->sampleRate = audioSampleRate > 0.0 ? audioSampleRate : 44100.0;
    {
        const juce::SpinLock::ScopedLockType lock(loopLock);
        std::swap(loop, next);
        readPosition = 0.0;
    }
    // The old recording is freed here, on the message thread, out of the audio thread's reach.
}

void LoopThroughProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    deviceRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (inner == nullptr)
        return;
    // The effect gets its layout and rate first, so both are in place when it prepares.
    inner->setBusesLayout(getBusesLayout());
    inner->setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    inner->prepareToPlay(sampleRate, maximumBlockSize);
}

void LoopThroughProcessor::releaseResources()
{
    if (inner != nullptr)
        inner->releaseResources();
}

bool LoopThroughProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return inner == nullptr || inner->checkBusesLayoutSupported(layouts);
}

void LoopThroughProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (playing)
    {
        const juce::SpinLock::ScopedTryLockType lock(loopLock);
        // The length check also keeps the modulo below from dividing by zero.
        if (lock.isLocked() && loop != nullptr && loop->audio.getNumSamples() > 1)
        {
            const auto& audio = loop->audio;
            const auto length = audio.getNumSamples();
            // Recorded samples per device sample: a 48000 Hz recording on a 96000 Hz device
            // advances by 0.5.
            const auto step = loop->sampleRate / deviceRate;
            const auto channels = std::min(buffer.getNumChannels(), 2);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto index = static_cast<int>(readPosition);
                // The last sample blends towards the first, which joins the loop's ends.
                const auto next = (index + 1) % length;
                const auto fraction = static_cast<float>(readPosition - index);
                for (int c = 0; c < channels; ++c)
                {
                    // A mono recording feeds both outputs.
                    const auto source = std::min(c, audio.getNumChannels() - 1);
                    const auto a = audio.getSample(source, index);
                    const auto b = audio.getSample(source, next);
                    buffer.addSample(c, i, a + (b - a) * fraction);
                }
                readPosition += step;
                // Subtracting the length, not resetting to 0, keeps the fractional part and so the
                // loop's timing.
                if (readPosition >= length)
                    readPosition -= length;
            }
        }
    }
    if (inner != nullptr)
        inner->processBlock(buffer, midi);
}
