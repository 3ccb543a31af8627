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
    gate = {};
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
    {
        reverbEngine.processStereo(wetBuffer.getWritePointer(0), wetBuffer.getWritePointer(1), numSamples);
        mixWet<2>(channels, offset, numSamples, type, k);
    }
    else
    {
        reverbEngine.processMono(wetBuffer.getWritePointer(0), numSamples);
        mixWet<1>(channels, offset, numSamples, type, k);
    }
}

namespace
{
// The wet path's tone filter: "Hall" keeps its low band, "Plate" takes it away.
template <bool keepLowBand> struct ToneFilter
{
    float state;
    float coefficient;

    float operator()(float w) noexcept
    {
        state += (w - state) * coefficient;
        if constexpr (keepLowBand)
            return state;
        else
            return w - state;
    }
};

struct UntouchedWet
{
    float operator()(float w) const noexcept { return w; }
};

// The ungated characters still multiply by a gain of 1, so their arithmetic stays what it always was.
struct FullWet
{
    float operator()(float) const noexcept { return 1.0f; }
};

// The gated characters' wet gain, one step per sample, from the louder channel's dry peak: "Gated" holds
// the tail open while the input is loud, "NonLinear" ramps it down after each transient.
template <bool holdWhileLoud> struct GateGain
{
    float envelope;
    float holdCount;
    float nonLinearCount;
    float gain;
    bool nonLinearArmed;
    float envelopeDecay;
    float smoothing;
    float holdLength;
    float decayLength;

    float operator()(float peak) noexcept
    {
        envelope = juce::jmax(envelope * envelopeDecay, peak);

        float target = 0.0f;
        if constexpr (holdWhileLoud)
        {
            holdCount = envelope > gatedOpenThreshold ? 0.0f : holdCount + 1.0f;
            target = holdCount < holdLength ? 1.0f : 0.0f;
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
            target = juce::jmax(0.0f, 1.0f - nonLinearCount / decayLength);
        }

        gain += (target - gain) * smoothing;
        return gain;
    }
};

// wet * gain * wetGain + dry * dryGain over the first one or two channels, one loop per character so that
// no type test is left in it. Every filter and gate state is a plain local here (an array of them ended up
// packed in an integer register, which chained the two channels together), and both channels share the
// loop, so their dependency chains overlap.
template <int numChannels, typename Tone, typename Gain>
void mixChannels(float* const* channels, const float* const* wet, int offset, int numSamples,
                 std::array<Tone, 2>& tones, Gain& gain, float wetGain, float dryGain) noexcept
{
    auto* const left = channels[0] + offset;
    auto* const right = numChannels == 2 ? channels[1] + offset : nullptr;
    const auto* const wetLeft = wet[0];
    const auto* const wetRight = wet[1];
    auto toneLeft = tones[0];
    auto toneRight = tones[1];
    auto g = gain;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto dryLeft = left[i];
        auto peak = juce::jmax(0.0f, std::abs(dryLeft));
        float dryRight = 0.0f;
        if constexpr (numChannels == 2)
        {
            dryRight = right[i];
            peak = juce::jmax(peak, std::abs(dryRight));
        }
        const auto t = g(peak);

        left[i] = toneLeft(wetLeft[i]) * t * wetGain + dryLeft * dryGain;
        if constexpr (numChannels == 2)
            right[i] = toneRight(wetRight[i]) * t * wetGain + dryRight * dryGain;
    }

    tones = {toneLeft, toneRight};
    gain = g;
}
} // namespace

template <int numChannels>
void ReverbStage::mixWet(float* const* channels, int offset, int numSamples, std::int32_t type,
                         const Constants& k) noexcept
{
    const std::array<const float*, 2> wet{wetBuffer.getReadPointer(0), wetBuffer.getReadPointer(1)};
    const auto wetGain = k.wetGain;
    const auto dryGain = k.dryGain;
    FullWet full;
    const auto withTone = [&](auto filter)
    {
        std::array tones{filter, filter};
        tones[0].state = toneState[0];
        tones[1].state = toneState[1];
        mixChannels<numChannels>(channels, wet.data(), offset, numSamples, tones, full, wetGain, dryGain);
        toneState = {tones[0].state, tones[1].state};
    };
    const auto withGate = [&](auto g)
    {
        g = {gate.envelope,   gate.holdCount,  gate.nonLinearCount, gate.gain,    gate.nonLinearArmed,
             k.envelopeDecay, k.gateSmoothing, k.holdLength,        k.decayLength};
        std::array<UntouchedWet, 2> untouched{};
        mixChannels<numChannels>(channels, wet.data(), offset, numSamples, untouched, g, wetGain, dryGain);
        gate = {g.envelope, g.holdCount, g.nonLinearCount, g.gain, g.nonLinearArmed};
    };

    switch (type)
    {
    case ReverbType::plate:
        withTone(ToneFilter<false>{0.0f, k.plateCoefficient});
        break;
    case ReverbType::hall:
        withTone(ToneFilter<true>{0.0f, k.hallCoefficient});
        break;
    case ReverbType::nonLinear:
        withGate(GateGain<false>{});
        break;
    default:
        withGate(GateGain<true>{});
        break;
    }
}
