#pragma once

#include "EditorFeed.h"
#include "MaskPublication.h"
#include "ParameterValues.h"
#include "dsp/FrameSequencer.h"
#include "dsp/MaskFilter.h"
#include "dsp/OutputLimiter.h"
#include "dsp/PostChain.h"
#include "dsp/ScanClock.h"
#include "dsp/SubBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// A note played into the plug-in, at a sample of its block.
struct NoteOn
{
    int sample = 0;
    int note = 60;
};

// Where the host is for one block, and the notes it sends.
struct BlockContext
{
    double sampleRate = 0.0; // 0: not known yet
    bool hasPpq = false;
    double ppq = 0.0;
    bool hasBpm = false;
    double bpm = 120.0;
    bool playing = false;
    const NoteOn* notes = nullptr; // in the order of their samples
    int noteCount = 0;
    bool offline = false; // rendering, not playing in real time: the engine may allocate what it lacks
};

// The audio path of one instance, block by block: input gain, the mask filter with its dry path and mix,
// the post chain, level and clip, the limiter, and the bypass crossfade around them all. It reads the
// parameters and the published mask and knows nothing of the plug-in framework, so the command line, the
// tests and the benchmarks can drive it as the plug-in does. process() neither allocates, locks nor waits.
class TessarineEngine
{
public:
    // The dry path waits exactly as long as the filter takes (one frame), in a ring as long as the largest
    // frame that wraps with a mask.
    static constexpr int maxMaskFilterDelay = 1 << resolutionOrders.back();
    static_assert((maxMaskFilterDelay & (maxMaskFilterDelay - 1)) == 0, "the dry ring wraps with a mask");
    static_assert(maxSubBlock <= (1 << resolutionOrders.front()),
                  "a sub-block enters the dry ring in at most two pieces");
    // The delay at the default resolution, which hosts are told before anything is prepared.
    static constexpr int standardMaskFilterDelay =
        1 << resolutionOrders[static_cast<size_t>(Resolution::standard)];
    static_assert(resolutionOrders[static_cast<size_t>(Resolution::standard)] == MaskFilter::standardOrder);
    // How long the audio fades out before the frame size changes, and back in after.
    static constexpr double resolutionFadeSeconds = 0.01;

    TessarineEngine(const ParameterValues& parameterValues, MaskPublication& maskPublication);

    // realTime: every frame size is made ready, so that a change of resolution allocates nothing. Otherwise
    // (a render) only the chosen one is, and another is made when chosen.
    void prepare(double sampleRate, int maximumBlockSize, bool realTime = true);
    // The delay the engine adds at the chosen resolution, in samples, once prepared; what the host is told.
    int latency() const noexcept;
    int latencyAt(Resolution resolution) const noexcept;
    // The frame size the filter plays now; it follows the chosen one after a short fade.
    int frameSize() const noexcept { return filter().frameSize(); }

    // channels: the channels in use (at most 2); any further channels of the buffer are left alone.
    // While bypassed the output is the input delayed by the latency; the chain keeps running underneath, so
    // switching either way is a short crossfade between two aligned signals.
    void process(juce::AudioBuffer<float>& buffer, int channels, bool bypassed,
                 const BlockContext& context) noexcept;

    // The version of the mask the audio thread plays; read it only on the audio thread.
    int audioMaskVersion() const noexcept { return audioVersion; }

    EditorFeed feed;

private:
    void processChain(juce::AudioBuffer<float>& buffer, int hostOffset, const BlockContext& context) noexcept;
    void processSubBlock(juce::AudioBuffer<float>& subBlock, int blockOffset, const ScanClock& clock,
                         const ImageEngine::Mask* mask) noexcept;
    FrameSequencer::Settings sequenceSettings(double beatsPerCycle) const noexcept;
    // A note-on at this sample of the block: picks a frame, and in MIDI sync starts the cycle over there.
    void takeNote(const NoteOn& note, ScanClock& clock, int frameCount) noexcept;
    void fadeAroundResolutionChange(juce::AudioBuffer<float>& subBlock) noexcept;
    int chosenResolution() const noexcept;
    // Whether the filter for this resolution is there, made now if offline allows it.
    bool filterReady(int resolution, bool offline) noexcept;
    const MaskFilter& filter() const noexcept { return *maskFilters[static_cast<size_t>(activeResolution)]; }
    MaskFilter& filter() noexcept { return *maskFilters[static_cast<size_t>(activeResolution)]; }

    const ParameterValues& values;
    MaskPublication& masks;
    const MaskFilterKernels::Set& kernels = MaskFilterKernels::best();

    // One filter per resolution: the standard one from the start, the others made by prepare().
    std::array<std::optional<MaskFilter>, resolutionOrders.size()> maskFilters;
    double preparedRate = 44100.0; // what process() assumes before it is told
    bool offlineBlock = false;     // per block
    int activeResolution = static_cast<int>(Resolution::standard);
    float resolutionFade = 1.0f; // 1: playing; falls to 0 before a change, rises again after
    float resolutionFadeStep = 1.0f;
    int resolutionHold = 0; // samples of silence left before fading back in
    PostChain postChain;
    OutputLimiter limiter;
    MaskPublication::FramesPtr audioFrames;
    int audioVersion = 0;
    FrameSequencer sequencer;

    juce::AudioBuffer<float> dryDelay{2, maxMaskFilterDelay};
    juce::AudioBuffer<float> dryOut{2, maxSubBlock};
    int dryDelayPos = 0;
    double freePhase = 0.0;
    double freeCycles = 0.0; // whole free-running cycles so far, for a sequence's count
    int pickedFrame = -1;    // the last note's frame, from 0; none yet: the Frame parameter's
    double hostBpm = 120.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother{0.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> levelSmoother{0.0f};
    float lastInputGain = 1.0f;

    // The input, delayed by the reported latency, for the bypassed output. Sized in prepare to the latency
    // plus the largest piece the chain is handed at once.
    juce::AudioBuffer<float> bypassDelay{2, standardMaskFilterDelay + maxSubBlock};
    int bypassLatency = standardMaskFilterDelay;
    int bypassWritePos = 0;
    float bypassMix = 0.0f; // 0 = processed, 1 = bypassed
    float bypassStep = 1.0f;

    bool feedTaps = false; // per block
};
