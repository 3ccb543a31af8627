#pragma once

#include <array>
#include <vector>

// The echo line for one or two channels: read with linear interpolation before each write, the write being
// the input plus the fed-back echo. Sample for sample what the framework's linear delay line gives when
// popped then pushed, for delays of one sample or more, without its modulo operations per sample.
class FeedbackDelay
{
public:
    // Allocates; clears the lines.
    void prepare(int maxDelaySamples);
    void reset() noexcept;

    // Clamped to 1..getMaximumDelay(): a shorter one would read what is about to be overwritten.
    void setDelay(float samples) noexcept;
    int getMaximumDelay() const noexcept { return maximum; }

    // In place, channel 0 or 1: out = x + mix * echo, stored x + feedback * echo.
    void process(int channel, float* samples, int numSamples, float feedback, float mix) noexcept;

private:
    std::array<std::vector<float>, 2> lines;
    std::array<int, 2> writeIndex{};
    int maximum = 1;
    int size = 2;
    int whole = 0;
    float fraction = 0.0f;
};
