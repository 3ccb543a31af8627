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

    // Position in [0, 1] at the centre of the 2048-sample frame that ends at this sample of the block.
    float positionAt(int32_t sampleIndex) const noexcept;

    // Free-running phase after numSamples more samples.
    static double advancePhase(double phase, int numSamples, double rateHz, double sampleRate) noexcept;
};
