#pragma once

#include <array>
#include <vector>

// A delay by a whole number of samples for one or two channels: x[n - delay] out for x[n] in. What the
// framework's non-interpolating delay line gives, without its two modulo operations per sample.
class IntegerDelay
{
public:
    // Allocates; clears the lines.
    void prepare(int maxDelaySamples);
    void reset() noexcept;

    // Clamped to 0..getMaximumDelay(); takes effect at once, reading further back in what is stored.
    void setDelay(int samples) noexcept;
    int getMaximumDelay() const noexcept { return maximum; }

    // In place, channel 0 or 1.
    void process(int channel, float* samples, int numSamples) noexcept;

private:
    std::array<std::vector<float>, 2> lines;
    std::array<int, 2> writeIndex{};
    int maximum = 0;
    int delay = 0;
};
