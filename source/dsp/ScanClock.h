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
    double rateHz = 0.25;
    double sampleRate = 44100.0;
    int32_t direction = forward;
    double frameCentre = 1024.0; // half the mask filter's frame

    // Position in [0, 1] at the centre of the filter's frame that ends at this sample of the block.
    float positionAt(int32_t sampleIndex) const noexcept;

    // Free-running phase after numSamples more samples.
    static double advancePhase(double phase, int numSamples, double rateHz, double sampleRate) noexcept;
};
