#pragma once

#include "EditorConnection.h"
#include "HeldValueReporter.h"
#include "MaskPublication.h"
#include "MaskRebuilder.h"
#include "MaskWorker.h"
#include "PaintSession.h"
#include "ParameterValues.h"
#include "PictureIntake.h"
#include "TessarineEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in as hosts see it: the framework's overrides, in the order of operations the plug-in keeps, over
// the parts that do the work. The audio path is the engine; the picture, the mask worker and its publication,
// and the saved-state codec are their own classes.
class TessarineProcessor : public juce::AudioProcessor,
                           public EditorConnection,
                           private juce::AudioProcessorValueTreeState::Listener,
                           private juce::Timer
{
public:
    using GridPtr = MaskPublication::GridPtr;
    using MaskPtr = MaskPublication::MaskPtr;
    using MaskSnapshot = MaskPublication::Snapshot;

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
    bool acceptsMidi() const override { return true; } // notes pick frames and restart the scan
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

    // What a checked restore did: refused whole (nothing changed), or taken, with what to tell the user.
    struct StateRestore
    {
        bool taken = false;
        juce::String notice; // empty, or why the state was not taken whole (a newer format)
        explicit operator bool() const noexcept { return taken; }
    };
    // setStateInformation that says what it did.
    StateRestore restoreState(const void* data, int sizeInBytes);

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread: tells the host now what it would be told of held values at the reporter's next tick.
    void reportHeldValues() { heldValues.reportPending(); }

    // Blocks until every rebuild requested so far has been published; false on time-out.
    bool waitForMask(int timeoutMs) const { return maskWorker.waitForRebuilds(timeoutMs); }

    // The version of the mask the audio thread plays; read it only on the audio thread.
    int audioMaskVersion() const noexcept { return engine.audioMaskVersion(); }

    juce::String getImageName() const { return picture.saved().name; }
    juce::MemoryBlock getImageBytes() const { return picture.saved().bytes; }
    std::vector<PictureFile> savedPictures() const { return picture.savedPictures(); }

    // The parameters' current values, as the engine reads them.
    void readParameters(ParameterValues& into) const noexcept;

    // Message thread: tells the host the latency of the chosen resolution when it has changed. A timer
    // calls it, since the choice may change on any thread, the audio thread among them.
    void reportLatency();

    // What the editor, the command line and the tests see and do of it.
    juce::AudioProcessorValueTreeState& parameterState() noexcept override { return parameters; }
    MaskSnapshot maskSnapshot() const override { return masks.snapshot(); }
    EditorFeed& editorFeed() noexcept override { return engine.feed; }
    double currentSampleRate() const noexcept override { return getSampleRate(); }
    juce::String loadPicture(const juce::File& file) override;
    juce::String loadPicture(const juce::MemoryBlock& bytes, const juce::String& name) override;
    juce::String loadPictures(const juce::Array<juce::File>& files) override;
    juce::String loadPictures(const std::vector<PictureFile>& pictures) override;
    juce::String arrangeFrames(const std::vector<int>& order) override;
    int frameCount() const override { return picture.frameCount(); }
    // The same checked restore as a host's, as one change for the host's undo.
    juce::String loadLook(const juce::MemoryBlock& look) override;
    juce::MemoryBlock currentLook() override;
    juce::String takeStateNotice() override;
    PaintSession& paintSession() noexcept override { return painting; }
    juce::AudioProcessor& audioProcessor() noexcept override { return *this; }

private:
    juce::AudioProcessorValueTreeState parameters;
    std::array<const std::atomic<float>*, numParameters> treeValues{};
    ParameterValues values;
    MaskPublication masks;
    PictureIntake picture;
    PaintSession painting{picture, [this] { requestMaskRebuild(); }};
    TessarineEngine engine{values, masks};
    std::atomic<bool> prepared{false};

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void timerCallback() override { reportLatency(); }
    void process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, bool bypassed) noexcept;
    std::array<NoteOn, 256> notes{}; // a block's note-ons, for the engine
    void requestMaskRebuild();
    void rebuildMask();

    // A restore on the host's thread leaves its notice here for the editor.
    juce::CriticalSection noticeLock;
    juce::String stateNotice;

    EditorFactory makeEditor;
    HeldValueReporter heldValues{*this};

    // The worker's alone.
    MaskRebuilder rebuilder;

    // Last: it stops before anything its rebuilds use goes.
    MaskWorker maskWorker{[this] { rebuildMask(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TessarineProcessor)
};
