#include "TessarineProcessor.h"

#include "EditorFactory.h"
#include "ParameterState.h"
#include "StateStreamCheck.h"

#include "image/GridConversion.h"
#include "image/PictureDecoder.h"
#include "image/Settings.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double smoothingSeconds = 0.03;
constexpr double fallbackSampleRate = 44100.0;
constexpr double fallbackBpm = 120.0;
constexpr double bypassFadeSeconds = 0.005;

const juce::Identifier stateType{"TessarineState"};
const juce::Identifier imageNameProperty{"imageName"};
const juce::Identifier imageDataProperty{"imageData"};
const juce::String unsupportedImageMessage{"Unsupported image. Use PNG, JPEG or GIF."};

float decibelsToGain(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB * 0.05f) : 0.0f;
}

// One bad sample would otherwise poison every filter and delay memory downstream.
void replaceNonFinite(juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer(c);
        // NaN fails the comparison too; written as a select so that the loop vectorises.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = std::abs(data[i]) <= std::numeric_limits<float>::max() ? data[i] : 0.0f;
    }
}
} // namespace

TessarineProcessor::TessarineProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    dryDelay.clear();
    dryOut.clear();
    retiredMasks.reserve(retiredCapacity);
    setLatencySamples(maskFilterDelay);

    for (const auto* id : imageParameterIds)
        parameters.addParameterListener(id, this);

    requestMaskRebuild();
}

TessarineProcessor::~TessarineProcessor()
{
    for (const auto* id : imageParameterIds)
        parameters.removeParameterListener(id, this);
}

void TessarineProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    limiter.prepare(sampleRate);
    maskFilter.prepare(sampleRate);
    postChain.prepare(sampleRate);

    dryDelay.clear();
    dryDelayPos = 0;

    const auto steps = static_cast<int>(std::floor(smoothingSeconds * sampleRate));
    mixSmoother.reset(steps);
    mixSmoother.setCurrentAndTargetValue(values[Param::mix]);
    levelSmoother.reset(steps);
    levelSmoother.setCurrentAndTargetValue(decibelsToGain(values[Param::level]));

    const auto latency = maskFilterDelay + limiter.latency();
    if (latency != getLatencySamples())
        setLatencySamples(latency);

    bypassLatency = latency;
    bypassDelay.setSize(2, latency + std::max(maximumBlockSize, maxSubBlock));
    bypassDelay.clear();
    bypassWritePos = 0;
    bypassStep = 1.0f / static_cast<float>(std::max(1, juce::roundToInt(bypassFadeSeconds * sampleRate)));
}

bool TessarineProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void TessarineProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithBypass(buffer, false);
}

void TessarineProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithBypass(buffer, true);
}

void TessarineProcessor::processWithBypass(juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    feedTaps = tapReaders.load(std::memory_order_relaxed) > 0;

    const auto numInputs = getTotalNumInputChannels();
    const auto n = buffer.getNumSamples();
    for (auto c = numInputs; c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, n);
    const auto channels = std::min(buffer.getNumChannels(), 2);
    replaceNonFinite(buffer, channels);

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

        processChain(piece, offset);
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
    {
        feedRing(buffer, outputTap);
        feedPeaks(buffer, outputPeak);
    }
}

void TessarineProcessor::processChain(juce::AudioBuffer<float>& buffer, int hostOffset) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    pickUpNewMask();

    double ppq = 0.0;
    double bpm = fallbackBpm;
    bool playing = false;
    bool hasPpq = false;
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto p = position->getPpqPosition())
            {
                ppq = *p;
                hasPpq = true;
            }
            if (const auto b = position->getBpm())
                bpm = *b;
            playing = position->getIsPlaying();
        }
    }
    hostBpm = bpm;

    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : fallbackSampleRate;
    // A piece of a longer host block starts later than the position the play head gives for the block.
    if (hasPpq && playing)
        ppq += static_cast<double>(hostOffset) * bpm / 60.0 / rate;
    ScanClock clock;
    clock.synced = values[Param::scanSync] < 0.5f && playing && hasPpq;
    clock.ppq = ppq;
    clock.beatsPerSample = bpm / 60.0 / rate;
    clock.lengthBeats = tableAt(scanLengthBeats, values[Param::scanLength]);
    clock.phase = freePhase;
    clock.rateHz = static_cast<double>(values[Param::scanRate]);
    clock.sampleRate = rate;
    clock.direction = static_cast<int32_t>(values[Param::scanDir]);
    scanPosition.exchange(clock.positionAt(0));
    if (!clock.synced)
        freePhase = ScanClock::advancePhase(freePhase, n, clock.rateHz, rate);

    const auto targetInputGain = decibelsToGain(values[Param::inputGain]);
    if (n > 0)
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
    {
        feedPeaks(buffer, inputPeak);
        feedRing(buffer, inputTap);
    }

    for (int offset = 0; offset < n; offset += maxSubBlock)
    {
        juce::AudioBuffer<float> subBlock(buffer.getArrayOfWritePointers(), channels, offset,
                                          std::min(maxSubBlock, n - offset));
        processSubBlock(subBlock, offset, clock);
    }

    limiter.process(buffer);
}

void TessarineProcessor::processSubBlock(juce::AudioBuffer<float>& subBlock, int blockOffset,
                                         const ScanClock& clock) noexcept
{
    const auto m = subBlock.getNumSamples();
    const auto channels = subBlock.getNumChannels();

    // The dry signal waits as long as the mask filter takes; the ring is copied in at most two pieces.
    const auto first = std::min(m, maskFilterDelay - dryDelayPos);
    for (int c = 0; c < channels; ++c)
    {
        auto* ring = dryDelay.getWritePointer(c);
        auto* out = dryOut.getWritePointer(c);
        const auto* in = subBlock.getReadPointer(c);
        juce::FloatVectorOperations::copy(out, ring + dryDelayPos, first);
        juce::FloatVectorOperations::copy(ring + dryDelayPos, in, first);
        juce::FloatVectorOperations::copy(out + first, ring, m - first);
        juce::FloatVectorOperations::copy(ring, in + first, m - first);
    }
    dryDelayPos = (dryDelayPos + m) & (maskFilterDelay - 1);

    maskFilter.process(subBlock.getArrayOfWritePointers(), channels, m, audioMask.get(),
                       static_cast<int>(values[Param::maskMode]), values[Param::depth], clock, blockOffset);

    mixSmoother.setTargetValue(values[Param::mix]);
    for (int i = 0; i < m;)
    {
        // Runs of samples with one mix value go through a loop the compiler vectorises.
        const auto steady = mixSmoother.isSmoothing() ? 1 : m - i;
        const auto e = mixSmoother.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            auto* wet = subBlock.getWritePointer(c, i);
            const auto* dry = dryOut.getReadPointer(c, i);
            for (int k = 0; k < steady; ++k)
                wet[k] = (1.0f - e) * dry[k] + e * wet[k];
        }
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
        {
            auto* x = subBlock.getWritePointer(c, i);
            for (int k = 0; k < steady; ++k)
                x[k] = juce::jlimit(-1.0f, 1.0f, g * x[k]);
        }
        i += steady;
    }
}

void TessarineProcessor::pickUpNewMask() noexcept
{
    if (publishedVersion.load() == audioVersion)
        return;

    const juce::SpinLock::ScopedTryLockType lock(maskSlotLock);
    if (!lock.isLocked())
        return;

    if (audioMask != nullptr && retiredMasks.size() < retiredMasks.capacity())
        retiredMasks.push_back(std::move(audioMask));
    audioMask = publishedMask;
    audioVersion = publishedVersion.load();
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
    GridPtr source;
    {
        const juce::ScopedLock lock(imageLock);
        source = sourceGrid;
    }

    if (source == nullptr)
    {
        publishMask(nullptr, nullptr);
    }
    else
    {
        auto rebuilt = rebuilder.rebuild(*source, values.imageSettings());
        publishMask(std::move(rebuilt.grid), std::move(rebuilt.mask));
    }
}

void TessarineProcessor::publishMask(GridPtr grid, MaskPtr mask)
{
    std::vector<MaskPtr> released;
    {
        const juce::SpinLock::ScopedLockType lock(maskSlotLock);
        released.swap(retiredMasks);
        retiredMasks.reserve(retiredCapacity);
        publishedGrid = std::move(grid);
        publishedMask = std::move(mask);
        publishedVersion.fetch_add(1);
    }
    released.clear();
}

TessarineProcessor::MaskSnapshot TessarineProcessor::getMaskSnapshot() const
{
    const juce::SpinLock::ScopedLockType lock(maskSlotLock);
    return {publishedGrid, publishedMask, publishedVersion.load()};
}

bool TessarineProcessor::waitForMask(int timeoutMs) const
{
    return maskWorker.waitForRebuilds(timeoutMs);
}

juce::String TessarineProcessor::getImageName() const
{
    const juce::ScopedLock lock(imageLock);
    return imageName;
}

juce::MemoryBlock TessarineProcessor::getImageBytes() const
{
    const juce::ScopedLock lock(imageLock);
    return imageBytes;
}

juce::String TessarineProcessor::decodeImage(const juce::MemoryBlock& bytes, const juce::String& name)
{
    // Declared sizes that would take gigabytes are refused before anything is allocated.
    const auto picture = ImageEngine::decodePicture(bytes.getData(), bytes.getSize());
    if (!picture.isValid())
        return unsupportedImageMessage;

    auto grid = std::make_shared<const ImageEngine::Grid>(ImageEngine::makeGrid(picture));
    {
        const juce::ScopedLock lock(imageLock);
        sourceGrid = std::move(grid);
        imageBytes = bytes;
        imageName = name;
    }
    requestMaskRebuild();
    return {};
}

juce::String TessarineProcessor::loadImageFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return "Couldn't read " + file.getFileName();
    return decodeImage(bytes, file.getFileName());
}

void TessarineProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::ValueTree root(stateType);
    root.appendChild(parameters.copyState(), nullptr);
    {
        const juce::ScopedLock lock(imageLock);
        if (!imageBytes.isEmpty())
        {
            root.setProperty(imageNameProperty, imageName, nullptr);
            root.setProperty(imageDataProperty, imageBytes, nullptr);
        }
    }
    destination.reset();
    juce::MemoryOutputStream stream(destination, false);
    root.writeToStream(stream);
}

void TessarineProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}

bool TessarineProcessor::restoreState(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 ||
        !StateStreamCheck::isWellFormed(data, static_cast<size_t>(sizeInBytes)))
        return false;

    const auto root = juce::ValueTree::readFromData(data, static_cast<size_t>(sizeInBytes));
    if (!root.isValid() || root.getType() != stateType)
        return false;

    // The stream format has no length or checksum: a cut-off state still parses, with the missing values
    // read as zeros. Only a state that writes back to exactly the bytes handed in is complete.
    juce::MemoryOutputStream rewritten(static_cast<size_t>(sizeInBytes));
    root.writeToStream(rewritten);
    if (rewritten.getDataSize() != static_cast<size_t>(sizeInBytes) ||
        std::memcmp(rewritten.getData(), data, static_cast<size_t>(sizeInBytes)) != 0)
        return false;

    // A stored value that is not a finite number would reach the audio path as NaN: refuse the whole state.
    const auto params = root.getChildWithName(parameters.state.getType());
    for (const auto& child : params)
        if (!std::isfinite(static_cast<double>(child.getProperty("value"))))
            return false;
    if (params.isValid())
    {
        heldValues.restoreStarted();
        ParameterState::restore(parameters, params);
        heldValues.restoreFinished();
    }

    if (const auto* bytes = root.getProperty(imageDataProperty).getBinaryData())
        decodeImage(*bytes, root.getProperty(imageNameProperty).toString());

    requestMaskRebuild();
    return true;
}

juce::AudioProcessorEditor* TessarineProcessor::createEditor()
{
    return createTessarineEditor(*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessarineProcessor();
}
