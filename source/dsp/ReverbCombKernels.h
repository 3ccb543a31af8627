#pragma once

#include <vector>

// The reverb's comb and all-pass loops compiled for wider instruction sets and chosen at run time by the CPU:
// they are most of the reverb's cost, and on the build's own set they step only four side by side. Every set
// does the same operations in the same order on each comb, so all give the plain loop's bits.
namespace ReverbCombKernels
{
// A run of samples over which no comb's line wraps.
struct Block
{
    float* const* lines;   // each comb's line at the run's first sample: the left's eight, then the right's
    float* last;           // each comb's filter state, in the same order
    const float* damp;     // per sample
    const float* keep;     // per sample
    const float* feedback; // per sample
    const float* input;    // per sample
    float* outLeft;
    float* outRight; // unused by the mono loop
};

struct Set
{
    const char* name;
    // Sixteen combs, `count` samples (a multiple of four).
    void (*stereo)(const Block& block, int count) noexcept;
    // The left's eight combs only.
    void (*mono)(const Block& block, int count) noexcept;
    // One all-pass over a run of samples in which its line does not wrap: out = stored - in, and the line
    // keeps in + stored / 2.
    void (*allPass)(float* stored, float* samples, int count) noexcept;
};

// The widest set this CPU runs, or none when it runs only the engine's own loop; chosen on the first call,
// which must not be on the audio thread.
const Set* widest() noexcept;

// Every wider set this CPU runs: for tests that hold each against the engine's own loop.
std::vector<const Set*> available();
} // namespace ReverbCombKernels
