#pragma once

#include <array>
#include <cstdlib>
#include <memory>

// The echo line for one or two channels: read with linear interpolation before each write, the write being
// the input plus the fed-back echo. Sample for sample what the framework's linear delay line gives when
// popped then pushed, for delays of one sample or more, without its modulo operations per sample.
class FeedbackDelay
{
public:
    // Allocates silent lines. touchNow asks the system for every page at once, as real time needs: the echo's
    // first pass would otherwise meet each page for the first time on the audio thread. A render leaves the
    // pages to the system until the echo reaches them, which for an echo that is never used is never.
    void prepare(int maxDelaySamples, bool touchNow = true);
    void reset() noexcept;

    // Clamped to 1..getMaximumDelay(): a shorter one would read what is about to be overwritten.
    void setDelay(float samples) noexcept;
    int getMaximumDelay() const noexcept { return maximum; }

    // In place, channel 0 or 1: out = x + mix * echo, stored x + feedback * echo.
    void process(int channel, float* samples, int numSamples, float feedback, float mix) noexcept;

private:
    struct Release
    {
        void operator()(float* line) const noexcept { std::free(line); }
    };
    // Zeroed by the system rather than written, so that pages nobody touches cost nothing.
    std::array<std::unique_ptr<float[], Release>, 2> lines;
    std::array<int, 2> writeIndex{};
    int maximum = 1;
    int size = 2;
    int whole = 0;
    float fraction = 0.0f;
};
