#pragma once

#include <cstdint>

// Which mask column is under the play head, for any sample of one host block.
struct ScanClock
{
    enum Direction : int32_t
    {
        forward = 0,
        reverse = 1,
        pingPong = 2
    };

    bool synced = false;
    double ppq = 0.0;
    double beatsPerSample = 0.0;
    double lengthBeats = 4.0;
    double phase = 0.0;
    double cycle = 0.0; // free running: whole cycles before phase
    double rateHz = 0.25;
    double sampleRate = 44100.0;
    int32_t direction = forward;
    double frameCentre = 1024.0; // half the mask filter's frame

    // Position in [0, 1] at the centre of the filter's frame that ends at this sample of the block.
    float positionAt(int32_t sampleIndex) const noexcept;

    // Cycles since the start, not wrapped, at the same point of the frame as positionAt: what a picture
    // sequence counts its frames by.
    double cyclesAt(int32_t sampleIndex) const noexcept;
    // The sample of the block (fractional, may lie outside it) where cyclesAt reaches a count.
    double sampleAtCycles(double cycles) const noexcept;

    // Free-running phase after numSamples more samples.
    static double advancePhase(double phase, int numSamples, double rateHz, double sampleRate) noexcept;
};
