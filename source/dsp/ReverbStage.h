#pragma once

#include "IntegerDelay.h"
#include "PostChainParams.h"
#include "StereoReverbEngine.h"
#include "SubBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// Four reverb characters around one freeverb-style engine: "Plate" (high-passed wet), "Hall" (pre-delayed,
// low-passed wet), "NonLinear" (tail ramps down after each transient) and "Gated" (tail held open while
// the input is loud).
class ReverbStage
{
public:
    // Ready to run at 44.1 kHz straight away; prepare again for the real rate.
    ReverbStage();

    void prepare(double newSampleRate);
    void process(juce::AudioBuffer<float>& block, const PostChainParams& params) noexcept;

    // Room size and damping of each character; wet 0.3, no dry, full width, never frozen.
    static StereoReverbEngine::Parameters engineSettings(std::int32_t type, float size,
                                                         float damping) noexcept;

private:
    struct Constants
    {
        float plateCoefficient;
        float hallCoefficient;
        float envelopeDecay;
        float gateSmoothing;
        float holdLength;
        float decayLength;
        float wetGain;
        float dryGain;
    };

    // What the two gated characters carry from sample to sample.
    struct Gate
    {
        float envelope = 0.0f;
        float holdCount = 1.0e9f;
        float nonLinearCount = 1.0e9f;
        float gain = 0.0f;
        bool nonLinearArmed = true;
    };

    void resetGate() noexcept;
    void processChunk(float* const* channels, int numChannels, int offset, int numSamples, std::int32_t type,
                      const Constants& k) noexcept;
    template <int numChannels>
    void mixWet(float* const* channels, int offset, int numSamples, std::int32_t type,
                const Constants& k) noexcept;

    double sampleRate = 44100.0;
    StereoReverbEngine reverbEngine;
    IntegerDelay preDelay;
    juce::AudioBuffer<float> wetBuffer;
    std::array<float, 2> toneState{};
    Gate gate;
    std::int32_t lastType = -1;
};
