#include "TessarineEngine.h"

#include <cmath>

namespace
{
constexpr double smoothingSeconds = 0.03;
constexpr double fallbackSampleRate = 44100.0;
constexpr double bypassFadeSeconds = 0.005;

float decibelsToGain(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB * 0.05f) : 0.0f;
}

// One bad sample would otherwise poison every filter and delay memory downstream.
} // namespace

TessarineEngine::TessarineEngine(const ParameterValues& parameterValues, MaskPublication& maskPublication)
    : values(parameterValues), masks(maskPublication)
{
    maskFilters[static_cast<size_t>(Resolution::standard)].emplace(MaskFilter::standardOrder);
    dryDelay.clear();
    dryOut.clear();
}

void TessarineEngine::prepare(double sampleRate, int maximumBlockSize, bool realTime)
{
    limiter.prepare(sampleRate);
    preparedRate = sampleRate;
    activeResolution = chosenResolution();
    for (size_t r = 0; r < maskFilters.size(); ++r)
    {
        auto& f = maskFilters[r];
        if (!f.has_value() && (realTime || static_cast<int>(r) == activeResolution))
            f.emplace(resolutionOrders[r]);
        if (f.has_value())
            f->prepare(sampleRate);
    }
    resolutionFade = 1.0f;
    resolutionHold = 0;
    resolutionFadeStep =
        1.0f / static_cast<float>(std::max(1, juce::roundToInt(resolutionFadeSeconds * sampleRate)));
    postChain.prepare(sampleRate, realTime);

    dryDelay.clear();
    dryDelayPos = 0;
    sequencer.reset();
    pickedFrame = -1;

    const auto steps = static_cast<int>(std::floor(smoothingSeconds * sampleRate));
    mixSmoother.reset(steps);
    mixSmoother.setCurrentAndTargetValue(values[Param::mix]);
    levelSmoother.reset(steps);
    levelSmoother.setCurrentAndTargetValue(decibelsToGain(values[Param::level]));

    bypassLatency = latency();
    // Room for the longest latency any resolution has, so a change needs no new memory.
    bypassDelay.setSize(2, maxMaskFilterDelay + limiter.latency() + std::max(maximumBlockSize, maxSubBlock));
    bypassDelay.clear();
    bypassWritePos = 0;
    bypassStep = 1.0f / static_cast<float>(std::max(1, juce::roundToInt(bypassFadeSeconds * sampleRate)));
}

int TessarineEngine::latency() const noexcept
{
    return latencyAt(static_cast<Resolution>(chosenResolution()));
}

int TessarineEngine::latencyAt(Resolution resolution) const noexcept
{
    // A filter's latency is its frame, known whether or not the filter is made yet.
    return (1 << resolutionOrders[static_cast<size_t>(resolution)]) + limiter.latency();
}

bool TessarineEngine::filterReady(int resolution, bool offline) noexcept
{
    auto& f = maskFilters[static_cast<size_t>(resolution)];
    if (f.has_value() || !offline)
        return f.has_value();
    // A render may allocate; if memory runs out it plays on at the size it has.
    try
    {
        f.emplace(resolutionOrders[static_cast<size_t>(resolution)]);
        f->prepare(preparedRate);
        return true;
    }
    catch (const std::exception&)
    {
        f.reset();
        return false;
    }
}

int TessarineEngine::chosenResolution() const noexcept
{
    return static_cast<int>(choiceCode<Resolution>(Param::resolution, values[Param::resolution]));
}

void TessarineEngine::process(juce::AudioBuffer<float>& buffer, int channels, bool bypassed,
                              const BlockContext& context) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    feedTaps = feed.isRead();
    offlineBlock = context.offline;

    const auto n = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
        kernels.zeroNonFinite(buffer.getWritePointer(c), n);

    // The delay line must hold the latency plus the piece being processed; a host block longer than
    // prepareToPlay promised is run in pieces rather than growing the line here.
    const auto capacity = bypassDelay.getNumSamples();
    const auto room = capacity - bypassLatency;
    const auto target = bypassed ? 1.0f : 0.0f;
    int offset = 0;
    do
    {
        const auto m = std::min(room, n - offset);
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), channels, offset, m);
        const auto start = bypassWritePos;
        for (int c = 0; c < channels; ++c)
        {
            const auto first = std::min(m, capacity - start);
            bypassDelay.copyFrom(c, start, piece, c, 0, first);
            bypassDelay.copyFrom(c, 0, piece, c, first, m - first);
        }
        bypassWritePos = (start + m) % capacity;

        processChain(piece, offset, context);
        offset += m;

        if (bypassMix == target && target == 0.0f)
            continue;
        auto readPos = (start - bypassLatency + capacity) % capacity;
        for (int i = 0; i < m; ++i)
        {
            bypassMix = bypassMix < target ? std::min(target, bypassMix + bypassStep)
                                           : std::max(target, bypassMix - bypassStep);
            for (int c = 0; c < channels; ++c)
            {
                const auto dry = bypassDelay.getSample(c, readPos);
                const auto wet = piece.getSample(c, i);
                piece.setSample(c, i, bypassMix >= 1.0f ? dry : wet + bypassMix * (dry - wet));
            }
            readPos = readPos + 1 == capacity ? 0 : readPos + 1;
        }
    } while (offset < n);

    if (feedTaps)
        feed.feedOutput(buffer);
}

void TessarineEngine::processChain(juce::AudioBuffer<float>& buffer, int hostOffset,
                                   const BlockContext& context) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    masks.pickUpNewFrames(audioFrames, audioVersion);

    auto ppq = context.ppq;
    const auto bpm = context.bpm;
    const auto playing = context.playing;
    const auto hasPpq = context.hasPpq;
    hostBpm = bpm;

    const auto rate = context.sampleRate > 0.0 ? context.sampleRate : fallbackSampleRate;
    // A piece of a longer host block starts later than the position the play head gives for the block.
    if (hasPpq && playing)
        ppq += static_cast<double>(hostOffset) * bpm / 60.0 / rate;
    const auto sync = static_cast<ScanSync>(static_cast<int>(values[Param::scanSync]));
    ScanClock clock;
    clock.synced = sync == ScanSync::host && playing && hasPpq;
    clock.ppq = ppq;
    clock.beatsPerSample = bpm / 60.0 / rate;
    clock.lengthBeats = tableAt(scanLengthBeats, values[Param::scanLength]);
    clock.phase = freePhase;
    clock.cycle = freeCycles;
    // Restarted by notes, a cycle lasts its length at the host's tempo, or the free rate's when none is
    // given.
    clock.rateHz = sync == ScanSync::midi && context.hasBpm && bpm > 0.0
                       ? bpm / 60.0 / clock.lengthBeats
                       : static_cast<double>(values[Param::scanRate]);
    clock.sampleRate = rate;
    clock.direction = static_cast<int32_t>(values[Param::scanDir]);
    clock.frameCentre = 0.5 * static_cast<double>(frameSize());
    feed.scanPosition.exchange(clock.positionAt(0));

    const auto targetInputGain = decibelsToGain(values[Param::inputGain]);
    // At unity and not moving every factor is exactly 1, which leaves every sample as it is.
    if (n > 0 && (lastInputGain != 1.0f || targetInputGain != 1.0f))
    {
        const auto step = (targetInputGain - lastInputGain) / static_cast<float>(n);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* data = buffer.getWritePointer(c);
            for (int k = 0; k < n; ++k)
                data[k] *= lastInputGain + static_cast<float>(k) * step;
        }
    }
    lastInputGain = targetInputGain;

    if (feedTaps)
        feed.feedInput(buffer);

    const auto frameCount = audioFrames != nullptr ? static_cast<int>(audioFrames->masks.size()) : 0;
    // The notes of this piece of the host's block, by their samples in it.
    auto note = context.notes;
    const auto notesEnd = context.notes + context.noteCount;
    while (note != notesEnd && note->sample < hostOffset)
        ++note;
    for (int offset = 0; offset < n;)
    {
        clock.frameCentre = 0.5 * static_cast<double>(frameSize()); // a resolution change moves it
        for (; note != notesEnd && note->sample - hostOffset <= offset; ++note)
            takeNote({offset, note->note}, clock, frameCount);
        auto length = std::min(maxSubBlock, n - offset);
        if (note != notesEnd && note->sample - hostOffset < n)
            length = std::min(length, note->sample - hostOffset - offset);
        const auto settings = sequenceSettings(clock.lengthBeats);
        const ImageEngine::Mask* mask = nullptr;
        if (frameCount > 0)
        {
            // A new frame takes over on the sample its position comes: the sub-block ends there.
            const auto cycles = clock.cyclesAt(offset);
            const auto frame = std::min(sequencer.frameAt(cycles, settings), frameCount - 1);
            const auto change = sequencer.nextChangeAfter(cycles, settings);
            if (change < FrameSequencer::never)
            {
                const auto at = static_cast<int>(std::ceil(clock.sampleAtCycles(change)));
                if (at > offset && at < offset + length)
                    length = at - offset;
            }
            mask = audioFrames->masks[static_cast<size_t>(frame)].get();
            feed.playingFrame.store(frame, std::memory_order_relaxed);
        }
        juce::AudioBuffer<float> subBlock(buffer.getArrayOfWritePointers(), channels, offset, length);
        processSubBlock(subBlock, offset, clock, mask);
        offset += length;
    }

    if (!clock.synced)
    {
        // Where the next block's free cycle starts: this block's start moved on by its length.
        const auto end = clock.cycle + clock.phase + static_cast<double>(n) * clock.rateHz / rate;
        freeCycles = std::floor(end);
        freePhase = end - freeCycles;
    }

    limiter.process(buffer);
}

void TessarineEngine::takeNote(const NoteOn& note, ScanClock& clock, int frameCount) noexcept
{
    if (static_cast<Advance>(static_cast<int>(values[Param::advance])) == Advance::midi && frameCount > 0)
        pickedFrame = ((note.note - 60) % frameCount + frameCount) % frameCount; // C3 plays the first
    if (static_cast<ScanSync>(static_cast<int>(values[Param::scanSync])) != ScanSync::midi || clock.synced)
        return;
    // The next cycle starts with the note's own sample, its first column under the play head; a note right on
    // a cycle's start skips none. (A frame ending at a sample plays the column of its centre.)
    const auto sinceStart = static_cast<double>(note.sample) * clock.rateHz / clock.sampleRate;
    clock.cycle = std::ceil(clock.cycle + clock.phase + sinceStart);
    clock.phase = -sinceStart;
}

FrameSequencer::Settings TessarineEngine::sequenceSettings(double beatsPerCycle) const noexcept
{
    FrameSequencer::Settings s;
    s.mode = static_cast<int>(values[Param::advance]);
    s.when = static_cast<int>(values[Param::frameSwitch]);
    const auto picked = static_cast<Advance>(s.mode) == Advance::midi && pickedFrame >= 0;
    s.chosen = picked ? pickedFrame : static_cast<int>(values[Param::frame]) - 1;
    s.frameCount = audioFrames != nullptr ? static_cast<int>(audioFrames->masks.size()) : 0;
    s.beatsPerCycle = beatsPerCycle;
    return s;
}

void TessarineEngine::processSubBlock(juce::AudioBuffer<float>& subBlock, int blockOffset,
                                      const ScanClock& clock, const ImageEngine::Mask* mask) noexcept
{
    const auto m = subBlock.getNumSamples();
    const auto channels = subBlock.getNumChannels();

    // The dry signal waits as long as the mask filter takes. The ring always holds the longest delay, so a
    // change of resolution only moves where it is read; every copy is at most two pieces.
    constexpr int ringMask = maxMaskFilterDelay - 1;
    const auto readPos = (dryDelayPos - filter().latency()) & ringMask;
    const auto firstRead = std::min(m, maxMaskFilterDelay - readPos);
    const auto firstWrite = std::min(m, maxMaskFilterDelay - dryDelayPos);
    mixSmoother.setTargetValue(values[Param::mix]);
    // Fully wet and staying so (the default) reads no dry signal; the ring is still kept for a change of mix.
    const auto allWet = !mixSmoother.isSmoothing() && mixSmoother.getTargetValue() == 1.0f;
    for (int c = 0; c < channels; ++c)
    {
        auto* ring = dryDelay.getWritePointer(c);
        auto* out = dryOut.getWritePointer(c);
        const auto* in = subBlock.getReadPointer(c);
        if (!allWet)
        {
            juce::FloatVectorOperations::copy(out, ring + readPos, firstRead);
            juce::FloatVectorOperations::copy(out + firstRead, ring, m - firstRead);
        }
        juce::FloatVectorOperations::copy(ring + dryDelayPos, in, firstWrite);
        juce::FloatVectorOperations::copy(ring, in + firstWrite, m - firstWrite);
    }
    dryDelayPos = (dryDelayPos + m) & ringMask;

    filter().process(subBlock.getArrayOfWritePointers(), channels, m, mask,
                     static_cast<int>(values[Param::maskMode]), values[Param::depth], clock, blockOffset);

    for (int i = 0; i < m && !allWet;)
    {
        // Runs of samples with one mix value go through a loop the compiler vectorises.
        const auto steady = mixSmoother.isSmoothing() ? 1 : m - i;
        const auto e = mixSmoother.getNextValue();
        for (int c = 0; c < channels; ++c)
            kernels.crossfade(subBlock.getWritePointer(c, i), dryOut.getReadPointer(c, i), e, steady);
        i += steady;
    }

    const auto post = values.postChain(hostBpm);
    postChain.process(subBlock, post);

    levelSmoother.setTargetValue(decibelsToGain(values[Param::level]));
    for (int i = 0; i < m;)
    {
        const auto steady = levelSmoother.isSmoothing() ? 1 : m - i;
        const auto g = levelSmoother.getNextValue();
        for (int c = 0; c < channels; ++c)
            kernels.gainToFullScale(subBlock.getWritePointer(c, i), g, steady);
        i += steady;
    }

    if (resolutionFade < 1.0f || chosenResolution() != activeResolution)
        fadeAroundResolutionChange(subBlock);
}

void TessarineEngine::fadeAroundResolutionChange(juce::AudioBuffer<float>& subBlock) noexcept
{
    // Out to silence, then the new frame size starts from empty rings, then back in: a frame size cannot
    // change under running frames, and the latency jumps with it. The new filter's output starts one frame
    // later, as abruptly as its rings began, so the way back in waits for it and smooths that edge too.
    const auto chosen = chosenResolution();
    const auto wanted = filterReady(chosen, offlineBlock) ? chosen : activeResolution;
    const auto direction = wanted != activeResolution ? -1.0f : 1.0f;
    for (int i = 0; i < subBlock.getNumSamples(); ++i)
    {
        if (direction > 0.0f && resolutionHold > 0)
            --resolutionHold;
        else
            resolutionFade = juce::jlimit(0.0f, 1.0f, resolutionFade + direction * resolutionFadeStep);
        // A raised cosine: its ends are flat, so the fade itself adds no click.
        const auto gain = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * resolutionFade);
        for (int c = 0; c < subBlock.getNumChannels(); ++c)
            subBlock.getWritePointer(c)[i] *= gain;
    }
    if (resolutionFade > 0.0f || wanted == activeResolution)
        return;
    activeResolution = wanted;
    filter().reset();
    resolutionHold = filter().latency();
    bypassLatency = filter().latency() + limiter.latency();
}
