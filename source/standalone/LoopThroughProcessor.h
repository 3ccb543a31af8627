#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// The Standalone's player: adds a looping recording to what the audio device brings in, then hands the
// block to the effect, so there is something to hear before any input is set up. Not part of the plug-in.
class LoopThroughProcessor : public juce::AudioProcessor
{
public:
    LoopThroughProcessor();
    ~LoopThroughProcessor() override;

    // The effect; set on the message thread while no player runs this processor.
    void setEffect(juce::AudioProcessor* effect) { inner = effect; }
    juce::AudioProcessor* getEffect() const { return inner; }

    // Loops this recording, played at its own rate whatever the device's. Message thread.
    void setLoop(juce::AudioBuffer<float> audio, double audioSampleRate);
    void setPlaying(bool shouldPlay) { playing = shouldPlay; }
    bool isPlaying() const { return playing; }

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    const juce::String getName() const override { return "Tessarine player"; }
    double getTailLengthSeconds() const override
    {
        return inner != nullptr ? inner->getTailLengthSeconds() : 0.0;
    }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    struct Loop
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 44100.0;
    };

    juce::AudioProcessor* inner = nullptr;
    std::atomic<bool> playing{false};
    // Swapped by the message thread; the audio thread only tries for it and skips the loop for a block
    // when it is taken.
    juce::SpinLock loopLock;
    std::unique_ptr<Loop> loop;
    double readPosition = 0.0;
    double deviceRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoopThroughProcessor)
};
