#pragma once

#include <cstdint>
#include <vector>

// The mask filter's loops around its transforms, compiled once per instruction set and chosen at run time
// by the CPU: the plug-in is built for every x86-64, but these loops are most of its cost beside the FFT and
// run two to four times as wide where the CPU allows. Every set does the same operations in the same order
// on each value (no fused multiply-adds, no reordered sums), so all give the same bits.
namespace MaskFilterKernels
{
// Entries past the last bin that rowBlend may write in out and read in fractions: it fills whole vectors.
constexpr int overhang = 15;

struct Set
{
    const char* name;
    int width; // floats per vector

    // in[i] = samples[i], samples[i] = out[i], out[i] = 0: the block's samples into the input ring and the
    // finished ones out of the output ring, which then starts the next sum from zero.
    void (*exchange)(float* samples, float* in, float* out, int count) noexcept;

    // frame[n] = ring[(oldest + n) % size] * window[n]: the ring's samples, oldest first, windowed.
    void (*window)(const float* ring, int oldest, const float* window, float* frame, int size) noexcept;

    // One mask column read at every bin's row position, a block of `width` bins at a time: block b starts at
    // bin blockStart[b] and blends rows blockLow[b] and blockHigh[b], fractions[k] of the way for bin k. The
    // blocks of a run of bins on the same rows follow each other; a block may reach past its run, and the
    // next run's first block writes over that.
    void (*rowBlend)(const float* column, const int32_t* blockStart, const int32_t* blockLow,
                     const int32_t* blockHigh, int32_t numBlocks, const float* fractions,
                     float* out) noexcept;

    // Blends two row-blended columns columnFraction of the way into each bin's mask value, and multiplies the
    // interleaved (re, im) bin by the gain MaskGain's law of the mode gives it.
    void (*applyGains)(int mode, float depth, const float* lower, const float* upper, float columnFraction,
                       float* bins, int numBins) noexcept;

    // ring[(oldest + n) % size] += frame[n] * (window[n] * scale).
    void (*overlapAdd)(const float* frame, const float* window, float scale, float* ring, int oldest,
                       int size) noexcept;

    // The same instruction sets serve the engine's passes over a block, which beside the filter are most of
    // what the plug-in spends at its defaults.
    // samples[i] = 0 where it is NaN or infinite.
    void (*zeroNonFinite)(float* samples, int count) noexcept;
    // wet[i] = (1 - amount) * dry[i] + amount * wet[i].
    void (*crossfade)(float* wet, const float* dry, float amount, int count) noexcept;
    // samples[i] = clampToFullScale(gain * samples[i]).
    void (*gainToFullScale)(float* samples, float gain, int count) noexcept;
    // How many samples have a magnitude above limit (NaN has none).
    int (*countAbove)(const float* samples, float limit, int count) noexcept;
    // out[i] = fastTanh(k * in[i]) * normalise: the drive's shaper.
    void (*driveShape)(const float* in, float* out, float k, float normalise, int count) noexcept;
};

// The widest set this CPU runs; chosen on the first call, which must not be on the audio thread.
const Set& best() noexcept;

// Every set this CPU runs, the plain one first: for tests that hold each against the plain one.
std::vector<const Set*> available();
} // namespace MaskFilterKernels
