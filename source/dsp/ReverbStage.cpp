#include "ReverbStage.h"

#include <cmath>

namespace
{
constexpr float gatedOpenThreshold = 0.03f;
constexpr float nonLinearTriggerThreshold = 0.06f;
constexpr float nonLinearRearmThreshold = 0.02f;
constexpr float hallPreDelaySeconds = 0.025f;
} // namespace

ReverbStage::ReverbStage() : wetBuffer(2, maxSubBlock)
{
    prepare(sampleRate);
}

void ReverbStage::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;

    // The engine's gain smoothers snap to their targets when its rate is set; handing it our levels first
    // keeps its default dry level from leaking into the wet path for the first 10 ms.
    reverbEngine.setParameters(engineSettings(ReverbType::plate, 0.5f, 0.5f));
    reverbEngine.setSampleRate(sampleRate);
    reverbEngine.reset();

    preDelay.prepare(static_cast<int>(0.06 * sampleRate));

    wetBuffer.setSize(2, maxSubBlock);
    wetBuffer.clear();

    resetGate();
    lastType = -1;
}

StereoReverbEngine::Parameters ReverbStage::engineSettings(std::int32_t type, float size,
                                                           float damping) noexcept
{
    StereoReverbEngine::Parameters settings;
    settings.wetLevel = 0.3f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;

    switch (type)
    {
    case ReverbType::plate:
        settings.roomSize = 0.3f + 0.5f * size;
        settings.damping = 0.5f * damping;
        break;
    case ReverbType::hall:
        settings.roomSize = 0.55f + 0.35f * size;
        settings.damping = 0.3f + 0.7f * damping;
        break;
    case ReverbType::nonLinear:
        settings.roomSize = 0.75f;
        settings.damping = damping;
        break;
    default:
        settings.roomSize = 0.85f;
        settings.damping = damping;
        break;
    }

    return settings;
}

void ReverbStage::resetGate() noexcept
{
    toneState.fill(0.0f);
    envelope = 0.0f;
    gateHoldCount = 1.0e9f;
    nonLinearCount = 1.0e9f;
    gateGain = 0.0f;
    nonLinearArmed = true;
}

void ReverbStage::process(juce::AudioBuffer<float>& block, const PostChainParams& params) noexcept
{
    // Out-of-range types play as the nearest one, so 4 and 3 are the same "Gated" and cause no reset.
    const auto type = juce::jlimit<std::int32_t>(ReverbType::plate, ReverbType::gated, params.reverbType);
    if (type != lastType)
    {
        reverbEngine.reset();
        preDelay.reset();
        resetGate();
        lastType = type;
    }

    const auto size = juce::jlimit(0.0f, 1.0f, params.reverbSize);
    const auto damping = juce::jlimit(0.0f, 1.0f, params.reverbDamping);
    const auto mix = juce::jlimit(0.0f, 1.0f, params.reverbMix);
    reverbEngine.setParameters(engineSettings(type, size, damping));

    const auto fs = static_cast<float>(sampleRate);
    const Constants k{1.0f - std::exp(-juce::MathConstants<float>::twoPi * 180.0f / fs),
                      1.0f - std::exp(-juce::MathConstants<float>::twoPi * 6000.0f / fs),
                      std::exp(-1.0f / (0.02f * fs)),
                      1.0f - std::exp(-1.0f / (0.005f * fs)),
                      (0.08f + 0.6f * size) * fs,
                      (0.15f + size) * fs,
                      0.6f * mix,
                      1.0f - 0.3f * mix};

    if (type == ReverbType::hall)
    {
        const auto d =
            juce::jlimit(0.0f, static_cast<float>(preDelay.getMaximumDelay()), hallPreDelaySeconds * fs);
        preDelay.setDelay(static_cast<int>(std::floor(d)));
    }

    const auto numChannels = juce::jmin(block.getNumChannels(), 2);
    const auto numSamples = block.getNumSamples();
    if (numChannels == 0)
        return;

    // The work buffer holds one processor sub-block; anything longer is taken in slices of that size.
    auto* const* channels = block.getArrayOfWritePointers();
    for (int offset = 0; offset < numSamples; offset += maxSubBlock)
        processChunk(channels, numChannels, offset, juce::jmin(maxSubBlock, numSamples - offset), type, k);
}

float ReverbStage::nextGateGain(std::int32_t type, float peak, const Constants& k) noexcept
{
    envelope = juce::jmax(envelope * k.envelopeDecay, peak);

    float target = 0.0f;
    if (type == ReverbType::gated)
    {
        gateHoldCount = envelope > gatedOpenThreshold ? 0.0f : gateHoldCount + 1.0f;
        target = gateHoldCount < k.holdLength ? 1.0f : 0.0f;
    }
    else
    {
        if (envelope > nonLinearTriggerThreshold && nonLinearArmed)
        {
            nonLinearCount = 0.0f;
            nonLinearArmed = false;
        }
        if (envelope < nonLinearRearmThreshold)
            nonLinearArmed = true;

        nonLinearCount += 1.0f;
        target = juce::jmax(0.0f, 1.0f - nonLinearCount / k.decayLength);
    }

    gateGain += (target - gateGain) * k.gateSmoothing;
    return gateGain;
}

void ReverbStage::processChunk(float* const* channels, int numChannels, int offset, int numSamples,
                               std::int32_t type, const Constants& k) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy(wetBuffer.getWritePointer(c), channels[c] + offset, numSamples);

    if (type == ReverbType::hall)
    {
        for (int c = 0; c < numChannels; ++c)
            preDelay.process(c, wetBuffer.getWritePointer(c), numSamples);
    }

    if (numChannels == 2)
        reverbEngine.processStereo(wetBuffer.getWritePointer(0), wetBuffer.getWritePointer(1), numSamples);
    else
        reverbEngine.processMono(wetBuffer.getWritePointer(0), numSamples);

    const auto gated = type == ReverbType::nonLinear || type == ReverbType::gated;
    const std::array<const float*, 2> wetChannels{wetBuffer.getReadPointer(0), wetBuffer.getReadPointer(1)};
    // The tone states in locals for the loop: the audio stores would otherwise make the compiler reload them
    // every sample. Both channels stay in one loop, so their filters' latencies overlap.
    auto tones = toneState;

    for (int i = 0; i < numSamples; ++i)
    {
        auto t = 1.0f;
        if (gated)
        {
            auto peak = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                peak = juce::jmax(peak, std::abs(channels[c][offset + i]));
            t = nextGateGain(type, peak, k);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto w = wetChannels[static_cast<size_t>(c)][i];
            auto& tone = tones[static_cast<size_t>(c)];

            if (type == ReverbType::plate)
            {
                tone += (w - tone) * k.plateCoefficient;
                w -= tone;
            }
            else if (type == ReverbType::hall)
            {
                tone += (w - tone) * k.hallCoefficient;
                w = tone;
            }

            auto& x = channels[c][offset + i];
            x = w * t * k.wetGain + x * k.dryGain;
        }
    }
    toneState = tones;
}
