/*
 * Writes each loop once as a body and has a macro stamp the bodies into one namespace per
 * instruction set, each with a constant table of pointers to its functions. The filter's data goes
 * from exchange into the input ring, through window into a frame, and back through overlapAdd into
 * the ring that exchange drains; in between, rowBlend makes the columns that applyGains reads. The
 * remaining loops work on a block of samples. The one thing remembered here is the choice best()
 * makes, so buffers, ring positions and block layouts belong to the caller.
 */
#include "MaskFilterKernels.h"

#include "FastTanh.h"
#include "FullScale.h"
#include "MaskGain.h"
#include "WideVectors.h"
#include "image/MaskSampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace MaskFilterKernels
{
namespace
{
// Each body is inlined into every set's functions, which compile it for their instruction set.
#if defined(__GNUC__) || defined(__clang__)
#define TESSARINE_KERNEL_BODY [[gnu::always_inline]] inline
#else
// Here inlining is only a hint: a body left out of line would not be compiled for its caller's
// instruction set.
#define TESSARINE_KERNEL_BODY inline
#endif

// There is no wrap in this loop, so in and out must each have count entries in a straight run; a
// block that crosses a ring's end needs a call for each side.
TESSARINE_KERNEL_BODY void exchangeBody(float* samples, float* in, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // The input has to be saved first, because the next line overwrites it with the finished
        // output.
        in[i] = samples[i];
        samples[i] = out[i];
        // Cleared only after it is read: overlapAdd adds to what is there, so a value left behind
        // would sound again one lap later.
        out[i] = 0.0f;
    }
}

// With size 8 and oldest 3, head is 5: frame[0..4] comes from ring[3..7] and frame[5..7] from
// ring[0..2]. An oldest of 0 leaves the second loop empty.
TESSARINE_KERNEL_BODY void windowBody(const float* ring, int oldest, const float* window, float* frame,
                                      int size) noexcept
{
    // Two straight runs rather than one wrapping index, so that both vectorise.
    const auto head = size - oldest;
    for (int n = 0; n < head; ++n)
        frame[n] = ring[oldest + n] * window[n];
    for (int n = head; n < size; ++n)
        frame[n] = ring[n - head] * window[n];
}

// Whole vectors for every block, short runs included (one or two bins a row in the low bands), with no
// branch on a run's length; the last block's overrun lands in the overhang.
template <int width>
TESSARINE_KERNEL_BODY void rowBlendBody(const float* column, const int32_t* blockStart,
                                        const int32_t* blockLow, const int32_t* blockHigh, int32_t numBlocks,
                                        const float* fractions, float* out) noexcept
{
    // A block that starts on the last bin writes width - 1 entries past it, which is 15 at width
    // 16. A wider set would need a larger overhang and longer buffers.
    static_assert(width - 1 <= overhang);
    // Blocks must go in ascending order. At width 4, a run of two bins at 10 writes 10 to 13, and
    // the next run, starting at 12, then puts the right values in 12 and 13.
    for (int32_t b = 0; b < numBlocks; ++b)
    {
        // One pair of rows serves the whole block, so these are two scalar loads and only the
        // fraction differs from lane to lane.
        const auto low = column[blockLow[b]];
        const auto high = column[blockHigh[b]];
        // All loads before the stores: the compiler cannot know a block's bins do not overlap its fractions.
        float blended[width];
        for (int j = 0; j < width; ++j)
            blended[j] = ImageEngine::maskBlend(low, high, fractions[blockStart[b] + j]);
        std::copy(blended, blended + width, out + blockStart[b]);
    }
}

// Taking the law as a template parameter lets its lambda be inlined into the loop, which a
// function pointer would hinder. The bins array holds 2 * numBins floats.
template <typename Law>
TESSARINE_KERNEL_BODY void applyLaw(Law law, const float* lower, const float* upper, float columnFraction,
                                    float* bins, int numBins) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        // One real gain scales both parts of the bin, so a positive gain changes its magnitude and
        // keeps its phase. Bin 3, for example, is bins[6] and bins[7].
        const auto gain = law(ImageEngine::maskBlend(lower[k], upper[k], columnFraction));
        bins[2 * k] *= gain;
        bins[2 * k + 1] *= gain;
    }
}

// The mode is tested once per call rather than once per bin, which keeps the loops free of that
// branch.
TESSARINE_KERNEL_BODY void applyGainsBody(int mode, float depth, const float* lower, const float* upper,
                                          float columnFraction, float* bins, int numBins) noexcept
{
    if (mode == MaskGain::gateMode)
    {
        // At depth 0.5 a mask value of 0.5 gives 1 + 0.5 * (0.25 - 1) = 0.625; at depth 0 the gain
        // is 1 for any finite value.
        applyLaw([depth](float value) { return MaskGain::gate(value, depth); }, lower, upper, columnFraction,
                 bins, numBins);
        return;
    }
    // Bounding the scale once replaces a clamp per bin: for values in [0, 1] the exponent stays
    // within exponential()'s range.
    const auto scale = MaskGain::boundedExponentScale(depth);
    // At depth 1 the scale is about 5.526, so a value of 1 gives exp(2.763), about 15.85, and a
    // value of 0.5 gives exactly 1.
    applyLaw([scale](float value) { return MaskGain::exponential((value - 0.5f) * scale); }, lower, upper,
             columnFraction, bins, numBins);
}

// Adds rather than stores, so overlapping frames build up in the ring until exchange takes the
// sum. With size 8 and oldest 6, the first two products go to ring[6..7] and the other six to
// ring[0..5].
TESSARINE_KERNEL_BODY void overlapAddBody(const float* frame, const float* window, float scale, float* ring,
                                          int oldest, int size) noexcept
{
    const auto head = size - oldest;
    for (int n = 0; n < head; ++n)
        ring[oldest + n] += frame[n] * (window[n] * scale);
    for (int n = head; n < size; ++n)
        ring[n - head] += frame[n] * (window[n] * scale);
}

// An infinity of either sign exceeds the largest finite float and becomes 0; finite samples, that
// largest one included, are kept.
TESSARINE_KERNEL_BODY void zeroNonFiniteBody(float* samples, int count) noexcept
{
    // NaN fails the comparison too; written as a select so that the loop vectorises.
    for (int i = 0; i < count; ++i)
        samples[i] = std::abs(samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
}

TESSARINE_KERNEL_BODY void crossfadeBody(float* __restrict wet, const float* __restrict dry, float amount,
                                         int count) noexcept
{
    for (int i = 0; i < count; ++i)
        wet[i] = (1.0f - amount) * dry[i] + amount * wet[i];
}

// The gain goes on before the clamp, so the clamp acts on the final value.
TESSARINE_KERNEL_BODY void gainToFullScaleBody(float* samples, float gain, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = clampToFullScale(gain * samples[i]);
}

// The comparison is strict, so a sample exactly at the limit is not counted. The limiter's
// passesUntouched relies on this to agree with limitChunk, which reduces only peaks above the
// ceiling.
TESSARINE_KERNEL_BODY int countAboveBody(const float* samples, float limit, int count) noexcept
{
    // A count of compares vectorises where a max() chain does not; NaN is above nothing.
    int above = 0;
    for (int i = 0; i < count; ++i)
        above += std::abs(samples[i]) > limit ? 1 : 0;
    return above;
}

// Because of __restrict, in and out must be separate buffers; shaping in place is not allowed.
TESSARINE_KERNEL_BODY void driveShapeBody(const float* __restrict in, float* __restrict out, float k,
                                          float normalise, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = fastTanh(k * in[i]) * normalise;
}

// One set of functions compiled for an instruction set (an empty TARGET: the build's own), and its table.
#define TESSARINE_KERNEL_SET(space, TARGET, width)                                                           \
    namespace space                                                                                          \
    {                                                                                                        \
    TARGET void exchange(float* samples, float* in, float* out, int count) noexcept                          \
    {                                                                                                        \
        exchangeBody(samples, in, out, count);                                                               \
    }                                                                                                        \
    TARGET void window(const float* ring, int oldest, const float* w, float* frame, int size) noexcept       \
    {                                                                                                        \
        windowBody(ring, oldest, w, frame, size);                                                            \
    }                                                                                                        \
    TARGET void rowBlend(const float* column, const int32_t* blockStart, const int32_t* blockLow,            \
                         const int32_t* blockHigh, int32_t numBlocks, const float* fractions,                \
                         float* out) noexcept                                                                \
    {                                                                                                        \
        rowBlendBody<width>(column, blockStart, blockLow, blockHigh, numBlocks, fractions, out);             \
    }                                                                                                        \
    TARGET void applyGains(int mode, float depth, const float* lower, const float* upper, float fraction,    \
                           float* bins, int numBins) noexcept                                                \
    {                                                                                                        \
        applyGainsBody(mode, depth, lower, upper, fraction, bins, numBins);                                  \
        leaveWideRegisters();                                                                                \
    }                                                                                                        \
    TARGET void overlapAdd(const float* frame, const float* w, float scale, float* ring, int oldest,         \
                           int size) noexcept                                                                \
    {                                                                                                        \
        overlapAddBody(frame, w, scale, ring, oldest, size);                                                 \
    }                                                                                                        \
    TARGET void zeroNonFinite(float* samples, int count) noexcept                                            \
    {                                                                                                        \
        zeroNonFiniteBody(samples, count);                                                                   \
    }                                                                                                        \
    TARGET void crossfade(float* wet, const float* dry, float amount, int count) noexcept                    \
    {                                                                                                        \
        crossfadeBody(wet, dry, amount, count);                                                              \
    }                                                                                                        \
    TARGET void gainToFullScale(float* samples, float gain, int count) noexcept                              \
    {                                                                                                        \
        gainToFullScaleBody(samples, gain, count);                                                           \
    }                                                                                                        \
    TARGET int countAbove(const float* samples, float limit, int count) noexcept                             \
    {                                                                                                        \
        return countAboveBody(samples, limit, count);                                                        \
    }                                                                                                        \
    TARGET void driveShape(const float* in, float* out, float k, float normalise, int count) noexcept        \
    {                                                                                                        \
        driveShapeBody(in, out, k, normalise, count);                                                        \
        leaveWideRegisters();                                                                                \
    }                                                                                                        \
    }                                                                                                        \
    const Set space##Set{#space,                                                                             \
                         width,                                                                              \
                         space::exchange,                                                                    \
                         space::window,                                                                      \
                         space::rowBlend,                                                                    \
                         space::applyGains,                                                                  \
                         space::overlapAdd,                                                                  \
                         space::zeroNonFinite,                                                               \
                         space::crossfade,                                                                   \
                         space::gainToFullScale,                                                             \
                         space::countAbove,                                                                  \
                         space::driveShape};

namespace plain
{
// The macro's applyGains and driveShape call this by its bare name, so each namespace has to
// declare its own before the macro expands there.
inline void leaveWideRegisters() noexcept {}
} // namespace plain
// The width is also rowBlend's block length, so a block layout made for one set does not fit a set
// of another width.
TESSARINE_KERNEL_SET(plain, , 4)

#if TESSARINE_WIDE_VECTORS
namespace avx2
{
inline void leaveWideRegisters() noexcept {}
} // namespace avx2
// The avx2 target does not itself enable FMA, in keeping with the rule that multiply-adds are not
// fused.
TESSARINE_KERNEL_SET(avx2, [[gnu::target("avx2")]], 8)

namespace avx512
{
inline void leaveWideRegisters() noexcept
{
    // Runs after the loops, when the results are already in memory and no vector register is
    // needed.
    clearUpperVectorRegisters();
}
} // namespace avx512
// The compiler may use any of the four extensions named here, so the CPU must have them all before
// this set is called.
TESSARINE_KERNEL_SET(avx512, [[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]], 16)
#endif
#undef TESSARINE_KERNEL_SET
#undef TESSARINE_KERNEL_BODY
} // namespace

std::vector<const Set*> available()
{
    // The plain set needs no CPU check, so the list is never empty. The pointers refer to tables
    // that last as long as the program.
    std::vector<const Set*> sets{&plainSet};
#if TESSARINE_WIDE_VECTORS
    appendSetsThisCpuRuns(sets, avx2Set, avx512Set);
#endif
    return sets;
}

const Set& best() noexcept
{
    // A local static is initialised once even if threads race to it. OutputLimiter's member
    // initialiser calls best(), so constructing a limiter can be what triggers the choice.
    static const Set& chosen = []() -> const Set&
    {
#if TESSARINE_WIDE_VECTORS
        // The widest is tested first, since a CPU with AVX-512 normally has AVX2 as well and would
        // otherwise stop at the narrower set.
        if (cpuRunsAvx512())
            return avx512Set;
        if (cpuRunsAvx2())
            return avx2Set;
#endif
        return plainSet;
    }();
    return chosen;
}
} // namespace MaskFilterKernels
