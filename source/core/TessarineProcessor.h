#pragma once

#include "HeldValueReporter.h"
#include "MaskRebuilder.h"
#include "MaskWorker.h"
#include "ParameterValues.h"
#include "dsp/AnalysisRing.h"
#include "dsp/MaskFilter.h"
#include "dsp/OutputLimiter.h"
#include "dsp/PostChain.h"
#include "dsp/ScanClock.h"
#include "image/Grid.h"
#include "image/Mask.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class TessarineProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    using GridPtr = std::shared_ptr<const ImageEngine::Grid>;
    using MaskPtr = std::shared_ptr<const ImageEngine::Mask>;

    struct MaskSnapshot
    {
        GridPtr grid;
        MaskPtr mask;
        int version = 0;
    };

    static constexpr int maskFilterDelay = 2048;
    static constexpr int maxSubBlock = 1024;
    static constexpr int retiredCapacity = 64;

    TessarineProcessor();
    ~TessarineProcessor() override;

    const juce::String getName() const override { return "Tessarine"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // While the host bypasses us the output is the input delayed by the reported latency; the chain keeps
    // running underneath, so switching either way is a short crossfade between two aligned signals.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    // Hosts and validators must be able to show the one program, so it has a name.
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // setStateInformation that says whether the state was taken (false: refused whole, nothing changed).
    bool restoreState(const void* data, int sizeInBytes);
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread: tells the host now what it would be told of held values at the reporter's next tick.
    void reportHeldValues() { heldValues.reportPending(); }

    // Picture intake; each returns an empty string on success, otherwise the text to show the user.
    juce::String decodeImage(const juce::MemoryBlock& bytes, const juce::String& name);
    juce::String loadImageFile(const juce::File& file);

    MaskSnapshot getMaskSnapshot() const;

    // Blocks until every rebuild requested so far has been published; false on time-out.
    bool waitForMask(int timeoutMs) const;

    // The version of the mask the audio thread plays; read it only on the audio thread.
    int audioMaskVersion() const noexcept { return audioVersion; }

    juce::String getImageName() const;
    juce::MemoryBlock getImageBytes() const;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> scanPosition{0.0f};
    std::array<std::atomic<float>, 2> inputPeak{};
    std::array<std::atomic<float>, 2> outputPeak{};
    AnalysisRing inputTap;
    AnalysisRing outputTap;

    // The peaks and rings above are fed only while at least one of these exists (an open editor holds one),
    // which spares the audio thread their work when nothing reads them.
    class TapReader
    {
    public:
        explicit TapReader(TessarineProcessor& processor) noexcept : owner(processor)
        {
            owner.tapReaders.fetch_add(1);
        }
        ~TapReader() { owner.tapReaders.fetch_sub(1); }

    private:
        TessarineProcessor& owner;
        JUCE_DECLARE_NON_COPYABLE(TapReader)
    };

private:
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void processWithBypass(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void processChain(juce::AudioBuffer<float>& buffer, int hostOffset) noexcept;
    void processSubBlock(juce::AudioBuffer<float>& subBlock, int blockOffset,
                         const ScanClock& clock) noexcept;
    void pickUpNewMask() noexcept;
    void requestMaskRebuild();
    void rebuildMask();
    void publishMask(GridPtr grid, MaskPtr mask);
    ParameterValues values{parameters};

    MaskFilter maskFilter;
    PostChain postChain;

    juce::CriticalSection imageLock;
    GridPtr sourceGrid;
    juce::MemoryBlock imageBytes;
    juce::String imageName;

    juce::SpinLock maskSlotLock;
    GridPtr publishedGrid;
    MaskPtr publishedMask;
    std::vector<MaskPtr> retiredMasks;
    std::atomic<int> publishedVersion{0};
    MaskPtr audioMask;
    int audioVersion = 0;

    juce::AudioBuffer<float> dryDelay{2, maskFilterDelay};
    juce::AudioBuffer<float> dryOut{2, maxSubBlock};
    int dryDelayPos = 0;
    double freePhase = 0.0;
    double hostBpm = 120.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother{0.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> levelSmoother{0.0f};
    float lastInputGain = 1.0f;
    OutputLimiter limiter;

    // The input, delayed by the reported latency, for the bypassed output. Sized in prepareToPlay to the
    // latency plus the largest piece the chain is handed at once.
    juce::AudioBuffer<float> bypassDelay{2, maskFilterDelay + maxSubBlock};
    int bypassLatency = maskFilterDelay;
    int bypassWritePos = 0;
    float bypassMix = 0.0f; // 0 = processed, 1 = bypassed
    float bypassStep = 1.0f;

    HeldValueReporter heldValues{*this};

    std::atomic<int> tapReaders{0};
    bool feedTaps = false; // audio thread, per block

    // The worker's alone.
    MaskRebuilder rebuilder;

    MaskWorker maskWorker{[this] { rebuildMask(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TessarineProcessor)
};
