#pragma once

#include "MaskFilterKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Look-ahead peak limiter holding the output at or below -0.3 dBFS; delays by one millisecond.
class OutputLimiter
{
public:
    void prepare(double sampleRate);
    void process(juce::AudioBuffer<float>& block) noexcept;

    // Look-ahead (and delay) in samples.
    int latency() const noexcept { return lookahead; }

private:
    // Work is done in passes over chunks of at most this many samples, so that everything but the two
    // running sums is a plain loop across samples.
    static constexpr int chunkSize = 512;

    bool passesUntouched(float* const* data, int channels, int n) const noexcept;
    void delayOnly(float* const* data, int channels, int n) noexcept;
    void limitChunk(float* const* data, int channels, int n) noexcept;
    const float* windowMinima(int n) noexcept;
    float* takeInput(int channel, const float* input, int n) noexcept;
    void keepTails(int channels, int n) noexcept;

    int lookahead = 1;
    double minimumSum = 2.0;
    float gain = 1.0f;
    float releaseCoefficient = 0.0f;
    float ceiling = 1.0f;
    const MaskFilterKernels::Set& kernels = MaskFilterKernels::best();
    int quietRun = 0; // samples in a row whose window minimum was 1, up to the window length

    // Kept in order, oldest first, rather than as rings: the values of the samples before the chunk, then
    // room for the chunk's own. The delay and the required gains hold the last L samples (the window's
    // L + 1st is the chunk's current one), the minima the last L + 1.
    std::array<std::vector<float>, 2> delayLines;
    std::vector<float> requiredGain;
    std::vector<float> minimumHistory;
    std::array<std::vector<float>, 2> spanMinima;
    std::vector<float> gains;
};
