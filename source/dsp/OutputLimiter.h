#pragma once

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
    bool passesUntouched(float* const* data, int channels, int n) const noexcept;
    void delayOnly(float* const* data, int channels, int n) noexcept;

    int lookahead = 1;
    int windowPos = 0;
    int delayPos = 0;
    double minimumSum = 2.0;
    float gain = 1.0f;
    float releaseCoefficient = 0.0f;
    float ceiling = 1.0f;
    std::array<std::vector<float>, 2> delayLines;
    std::vector<float> requiredGain;
    std::vector<float> minimumHistory;

    // Running minimum of the window as a monotonic queue: the same minimum as scanning all L + 1 values,
    // in constant time per sample. Entries hold a required gain and the sample count it arrived at.
    std::vector<float> queueGain;
    std::vector<uint32_t> queueTime;
    int queueHead = 0;
    int queueSize = 0;
    uint32_t sampleCount = 0;
    int quietRun = 0; // samples in a row whose window minimum was 1, up to the window length
};
