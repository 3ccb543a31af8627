/*
 * Connects the host's calls to the engine, the picture store, the mask worker and the state codec.
 * Each block's note-ons, parameter values and play head position are gathered first and then
 * handed to the engine with the buffer. Picture loads, state restores and changes of image
 * parameters end in a request to the mask worker, which runs rebuildMask() and publishes the
 * result for the engine. The engine reads the shared values member, refreshed before each block,
 * while a rebuild reads the same parameter atomics into its own copy.
 */
#include "TessarineProcessor.h"

#include "ParameterState.h"
#include "StateCodec.h"
#include "StateRevisions.h"

#include <algorithm>
#include <utility>

namespace
{
// Where the host's play head is for this block; what it does not say keeps the context's defaults.
BlockContext readPlayHead(juce::AudioPlayHead* host, double sampleRate)
{
    BlockContext context;
    context.sampleRate = sampleRate;
    if (host == nullptr)
        return context;
    // Position, tempo and beat are each optional on their own, so a host that gives a tempo but no
    // beat position sets hasBpm and leaves hasPpq false.
    if (const auto position = host->getPosition())
    {
        if (const auto p = position->getPpqPosition())
        {
            context.ppq = *p;
            context.hasPpq = true;
        }
        if (const auto b = position->getBpm())
        {
            context.bpm = *b;
            context.hasBpm = true;
        }
        context.playing = position->getIsPlaying();
    }
    return context;
}
} // namespace

TessarineProcessor::TessarineProcessor(EditorFactory editorFactory)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "PARAMETERS", createParameterLayout()), makeEditor(editorFactory)
{
    // The pointers must be in place before the first readParameters(), which dereferences every
    // slot. Each is stored at its declaration's index, so the table's order doesn't matter.
    for (const auto& declaration : ParameterDeclarations::table)
        treeValues[static_cast<size_t>(declaration.index)] = parameters.getRawParameterValue(declaration.id);
    readParameters(values);
    setLatencySamples(TessarineEngine::standardMaskFilterDelay);

    for (const auto* id : imageParameterIds)
        parameters.addParameterListener(id, this);

    // Asks for a first mask now, since otherwise none would be built until a picture or an image
    // parameter changes.
    requestMaskRebuild();
    startTimer(100);
}

TessarineProcessor::~TessarineProcessor()
{
    // Timer and listeners go first, while the members their callbacks use still exist; the base
    // classes are destroyed only after those members.
    stopTimer();
    for (const auto* id : imageParameterIds)
        parameters.removeParameterListener(id, this);
}

void TessarineProcessor::readParameters(ParameterValues& into) const noexcept
{
    // Relaxed loads suffice because each value stands alone. A change arriving midway can leave
    // the set part old and part new, and the next read catches up.
    for (size_t i = 0; i < treeValues.size(); ++i)
        into.set(static_cast<Param::Index>(i), treeValues[i]->load(std::memory_order_relaxed));
}

void TessarineProcessor::reportLatency()
{
    // A wrapper may set the rate before prepareToPlay; until the engine is prepared its latency is not known.
    if (!prepared.load(std::memory_order_acquire))
        return;
    // Read from the parameter's atomic, not from the values member, which the audio thread may be
    // writing while the timer runs this.
    const auto chosen = choiceCode<Resolution>(
        Param::resolution, treeValues[Param::resolution]->load(std::memory_order_relaxed));
    if (const auto latency = engine.latencyAt(chosen); latency != getLatencySamples())
        setLatencySamples(latency);
}

void TessarineProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    readParameters(values);
    engine.prepare(sampleRate, maximumBlockSize, !isNonRealtime());
    if (engine.latency() != getLatencySamples())
        setLatencySamples(engine.latency());
    // Set last: the release pairs with the acquire in reportLatency(), so a thread that sees true
    // also sees the prepared engine.
    prepared.store(true, std::memory_order_release);
}

bool TessarineProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must match: mono to mono or stereo to stereo. Mono in with stereo out is
    // refused.
    return layouts.getMainInputChannelSet() == out;
}

void TessarineProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process(buffer, midi, false);
}

void TessarineProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process(buffer, midi, true);
}

void TessarineProcessor::process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                 bool bypassed) noexcept
{
    // Note-ons only; every other message is ignored. Beyond the room here a block's notes are dropped.
    int noteCount = 0;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // isNoteOn() is false for a note-on with velocity 0, which MIDI treats as a note-off.
        // Positions are clamped into the block: in a block of 512 samples, a note at 600 is played
        // at 511.
        if (message.isNoteOn() && noteCount < static_cast<int>(notes.size()))
            notes[static_cast<size_t>(noteCount++)] = {
                juce::jlimit(0, buffer.getNumSamples() - 1, metadata.samplePosition),
                message.getNoteNumber()};
    }
    readParameters(values);
    // Output channels without an input can arrive holding leftovers, so they are silenced before
    // the engine reads the buffer.
    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, buffer.getNumSamples());
    auto context = readPlayHead(getPlayHead(), getSampleRate());
    // The context only points into the notes member, so that array must stay unchanged until the
    // engine returns.
    context.notes = notes.data();
    context.noteCount = noteCount;
    context.offline = isNonRealtime();
    engine.process(buffer, std::min(buffer.getNumChannels(), 2), bypassed, context);
}

// Hosts may call this on the audio thread.
void TessarineProcessor::parameterChanged(const juce::String&, float)
{
    maskWorker.request();
}

void TessarineProcessor::requestMaskRebuild()
{
    maskWorker.requestAndWake();
}

void TessarineProcessor::rebuildMask()
{
    const auto sources = picture.frames();
    if (sources.empty())
    {
        // With no picture, a null set is published, replacing any masks from before.
        masks.publish(MaskPublication::FramesPtr());
        return;
    }
    // The worker's own copy: the engine's values are the audio thread's to write.
    ParameterValues current;
    readParameters(current);
    const auto settings = current.imageSettings();
    // Every frame at once, so the next one is ready before the sequence reaches it.
    auto frames = std::make_shared<MaskPublication::Frames>();
    for (const auto& source : sources)
    {
        auto rebuilt = rebuilder.rebuild(*source, settings);
        // Grid and mask are pushed together, so index i in both lists belongs to source frame i.
        frames->grids.push_back(std::move(rebuilt.grid));
        frames->masks.push_back(std::move(rebuilt.mask));
    }
    masks.publish(std::move(frames));
}

juce::String TessarineProcessor::loadPicture(const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto error = picture.decode(bytes, name);
    // A failed decode requests no rebuild, so the published masks stay as they were.
    if (error.isEmpty())
        requestMaskRebuild();
    return error;
}

juce::String TessarineProcessor::loadPicture(const juce::File& file)
{
    return loadPictures({file});
}

juce::String TessarineProcessor::loadPictures(const juce::Array<juce::File>& files)
{
    // Picked or dropped together: a sequence in the order of the names.
    auto ordered = files;
    // Natural order compares digits as numbers, so frame2 comes before frame10, which plain text
    // order would reverse.
    std::sort(ordered.begin(), ordered.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFileName().compareNatural(b.getFileName()) < 0; });
    std::vector<PictureFile> pictures;
    for (const auto& file : ordered)
    {
        PictureFile read{file.getFileName(), {}};
        // One unreadable file ends the whole load before anything is decoded, so the current
        // pictures remain.
        if (!file.loadFileAsData(read.bytes))
            return "Couldn't read " + file.getFileName();
        pictures.push_back(std::move(read));
    }
    return loadPictures(pictures);
}

juce::String TessarineProcessor::loadPictures(const std::vector<PictureFile>& pictures)
{
    const auto error = picture.decode(pictures);
    if (error.isEmpty())
        requestMaskRebuild();
    return error;
}

juce::String TessarineProcessor::arrangeFrames(const std::vector<int>& order)
{
    if (order.empty())
        return "A sequence keeps at least one frame.";
    if (order.size() > static_cast<size_t>(PictureIntake::maxFrames))
        return "A sequence holds at most " + juce::String(PictureIntake::maxFrames) + " frames.";
    // The rearranged pictures go through the ordinary load, and so get the same decoding, error
    // text and rebuild request.
    return loadPictures(picture.arranged(order));
}

void TessarineProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    destination = StateCodec::write(parameters.copyState(), picture.savedPictures());
}

void TessarineProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto restored = restoreState(data, sizeInBytes);
    // The lock covers only the notice, not the restore itself. A restore without a notice clears
    // an earlier one that was never taken.
    const juce::ScopedLock lock(noticeLock);
    stateNotice = restored.notice;
}

TessarineProcessor::StateRestore TessarineProcessor::restoreState(const void* data, int sizeInBytes)
{
    auto root = StateCodec::read(data, sizeInBytes, parameters.state.getType());
    if (!root.isValid())
        return {};

    // Read before the state is brought up to date, so that the notice is about the version as
    // saved.
    const auto storedVersion = StateRevisions::versionOf(root);
    StateRevisions::bringUpToDate(root);

    // A state without parameters gives none, so every one plays its default.
    heldValues.restoreStarted();
    ParameterState::restore(parameters, root.getChildWithName(parameters.state.getType()));
    heldValues.restoreFinished();

    if (const auto pictures = StateCodec::pictures(root); !pictures.empty())
        loadPictures(pictures);

    // Needed even after loadPictures(), which requests nothing when decoding fails and isn't
    // called when the state holds no pictures; the restored image settings still need a new mask.
    requestMaskRebuild();
    return {true, StateRevisions::noticeFor(storedVersion)};
}

juce::String TessarineProcessor::loadLook(const juce::MemoryBlock& look)
{
    const auto& all = getParameters();
    // The gestures open on every parameter before the restore and close after it even when the
    // look is refused, so none is left open.
    for (auto* p : all)
        p->beginChangeGesture();
    const auto restored = restoreState(look.getData(), static_cast<int>(look.getSize()));
    for (auto* p : all)
        p->endChangeGesture();
    return restored ? restored.notice : juce::String("This is not a Tessarine look, or it is damaged.");
}

juce::MemoryBlock TessarineProcessor::currentLook()
{
    juce::MemoryBlock state;
    getStateInformation(state);
    return state;
}

juce::String TessarineProcessor::takeStateNotice()
{
    const juce::ScopedLock lock(noticeLock);
    // Handing the notice over empties it, so it is shown once.
    return std::exchange(stateNotice, {});
}

juce::AudioProcessorEditor* TessarineProcessor::createEditor()
{
    return makeEditor != nullptr ? makeEditor(*this) : nullptr;
}
