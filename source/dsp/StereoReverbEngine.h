#pragma once

#include "ReverbCombKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The framework's freeverb (juce::Reverb) computed a block at a time: the sixteen combs of both channels step
// together four to a vector (eight or sixteen where the CPU allows), the all-passes run along time. Every
// sample goes through the same float operations in the same order as in the framework's code, so the output
// is the same.
class StereoReverbEngine
{
public:
    using Parameters = juce::Reverb::Parameters;

    // Set up at 44.1 kHz with default parameters, as the framework's reverb is.
    StereoReverbEngine();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters(const Parameters& newParams) noexcept;

    // Allocates; snaps the gain and damping ramps to their targets.
    void setSampleRate(double sampleRate);
    void reset() noexcept;

    void processStereo(float* left, float* right, int numSamples) noexcept;
    // Runs the left channel's combs and all-passes only.
    void processMono(float* samples, int numSamples) noexcept;

    // The combs' loop: a wider set's, or the engine's own when null. All give the same bits.
    void useCombKernels(const ReverbCombKernels::Set* set) noexcept { combKernels = set; }

private:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int maxChunk = 256;

    struct DelayLine
    {
        float* data = nullptr;
        int size = 0;
        int index = 0;

        int untilWrap() const noexcept { return size - index; }
        void advance(int count) noexcept;
    };

    template <int numGroups> void processChunk(float* left, float* right, int numSamples) noexcept;
    void fillRamps(int numSamples) noexcept;
    template <int numGroups> void runCombs(int numSamples) noexcept;
    template <int numGroups> void combSteps(int start, int count) noexcept;
    template <int numGroups> void combSingleStep(int position) noexcept;
    void runAllPasses(int channel, float* samples, int numSamples) noexcept;

    const ReverbCombKernels::Set* combKernels = ReverbCombKernels::widest();
    Parameters parameters;
    float gain = 0.0f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    std::vector<float> storage;
    // Left channel's combs first, then the right's.
    std::array<DelayLine, 2 * numCombs> combs;
    std::array<float, 2 * numCombs> combLast{};
    std::array<DelayLine, 2 * numAllPasses> allPasses;

    alignas(16) std::array<float, maxChunk> input{};
    alignas(16) std::array<float, maxChunk> dampRamp{};
    alignas(16) std::array<float, maxChunk> keepRamp{};
    alignas(16) std::array<float, maxChunk> feedbackRamp{};
    alignas(16) std::array<float, maxChunk> dryRamp{};
    alignas(16) std::array<float, maxChunk> wet1Ramp{};
    alignas(16) std::array<float, maxChunk> wet2Ramp{};
    alignas(16) std::array<float, maxChunk> outLeft{};
    alignas(16) std::array<float, maxChunk> outRight{};
};
