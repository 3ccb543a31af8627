#pragma once

#include "EditorConnection.h"
#include "HeldValueReporter.h"
#include "MaskPublication.h"
#include "MaskRebuilder.h"
#include "MaskWorker.h"
#include "ParameterValues.h"
#include "PictureIntake.h"
#include "TessarineEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in as hosts see it: the framework's overrides, in the order of operations the plug-in keeps, over
// the parts that do the work. The audio path is the engine; the picture, the mask worker and its publication,
// and the saved-state codec are their own classes.
class TessarineProcessor : public juce::AudioProcessor,
                           public EditorConnection,
                           private juce::AudioProcessorValueTreeState::Listener
{
public:
    using GridPtr = MaskPublication::GridPtr;
    using MaskPtr = MaskPublication::MaskPtr;
    using MaskSnapshot = MaskPublication::Snapshot;

    static constexpr int maskFilterDelay = TessarineEngine::maskFilterDelay;
    static constexpr int maxSubBlock = TessarineEngine::maxSubBlock;

    // The editor's code sits above this one and hands its maker in; without one there is no editor.
    using EditorFactory = juce::AudioProcessorEditor* (*)(EditorConnection&);

    explicit TessarineProcessor(EditorFactory editorFactory = nullptr);
    ~TessarineProcessor() override;

    const juce::String getName() const override { return "Tessarine"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return makeEditor != nullptr; }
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
    // A look is a saved state chosen by the user: the same checked restore, as one change for the host's
    // undo. Empty on success, otherwise the text to show the user.
    juce::String loadLook(const juce::MemoryBlock& look);
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread: tells the host now what it would be told of held values at the reporter's next tick.
    void reportHeldValues() { heldValues.reportPending(); }

    // Picture intake; each returns an empty string on success, otherwise the text to show the user.
    juce::String decodeImage(const juce::MemoryBlock& bytes, const juce::String& name);
    juce::String loadImageFile(const juce::File& file);

    MaskSnapshot getMaskSnapshot() const { return masks.snapshot(); }

    // Blocks until every rebuild requested so far has been published; false on time-out.
    bool waitForMask(int timeoutMs) const { return maskWorker.waitForRebuilds(timeoutMs); }

    // The version of the mask the audio thread plays; read it only on the audio thread.
    int audioMaskVersion() const noexcept { return engine.audioMaskVersion(); }

    juce::String getImageName() const { return picture.saved().name; }
    juce::MemoryBlock getImageBytes() const { return picture.saved().bytes; }

    juce::AudioProcessorValueTreeState parameters;

    // What the editor sees of it.
    juce::AudioProcessorValueTreeState& parameterState() noexcept override { return parameters; }
    MaskSnapshot maskSnapshot() const override { return masks.snapshot(); }
    EditorFeed& editorFeed() noexcept override { return engine.feed; }
    double currentSampleRate() const noexcept override { return getSampleRate(); }
    juce::String loadPicture(const juce::File& file) override { return loadImageFile(file); }
    juce::String loadPicture(const juce::MemoryBlock& bytes, const juce::String& name) override
    {
        return decodeImage(bytes, name);
    }
    juce::String chooseLook(const juce::MemoryBlock& look) override { return loadLook(look); }
    juce::MemoryBlock currentLook() override
    {
        juce::MemoryBlock state;
        getStateInformation(state);
        return state;
    }
    juce::AudioProcessor& audioProcessor() noexcept override { return *this; }

private:
    ParameterValues values{parameters};
    MaskPublication masks;
    PictureIntake picture;
    TessarineEngine engine{values, masks};

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void process(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void requestMaskRebuild();
    void rebuildMask();

    EditorFactory makeEditor;
    HeldValueReporter heldValues{*this};

    // The worker's alone.
    MaskRebuilder rebuilder;

    // Last: it stops before anything its rebuilds use goes.
    MaskWorker maskWorker{[this] { rebuildMask(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TessarineProcessor)
};
