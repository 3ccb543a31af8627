#include "ReverbCombKernels.h"

#include "WideVectors.h"

#include <cstring>

#if TESSARINE_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace ReverbCombKernels
{
namespace
{
#if TESSARINE_WIDE_VECTORS

// Every lane of these vectors takes the plain loop's steps; the templates below are inlined into each set's
// functions, which compile them for their own instruction set. (Not __m256 and __m512 themselves: their
// may_alias attribute does not survive a template argument.)
using Floats8 = float __attribute__((vector_size(8 * sizeof(float))));
using Floats16 = float __attribute__((vector_size(16 * sizeof(float))));

// The framework's JUCE_UNDENORMALISE, which rounds as well. In place: a vector returned by value from a
// function compiled for the build's own set would change the calling convention.
template <typename Vector> [[gnu::always_inline]] inline void undenormalise(Vector& x) noexcept
{
    const Vector offset = Vector{} + 0.1f;
    x = (x + offset) - offset;
}

template <typename Vector> struct Coefficients
{
    Vector damp, keep, feedback, input;
};

// One sample of one comb per lane: `value` arrives as the line's stored value and leaves as its new one.
template <typename Vector>
[[gnu::always_inline]] inline void step(Vector& value, Vector& last, const Coefficients<Vector>& c) noexcept
{
    last = value * c.keep + last * c.damp;
    undenormalise(last);
    value = c.input + last * c.feedback;
    undenormalise(value);
}

// The sum of a channel's eight combs, four samples of each, in the plain loop's order.
inline __m128 channelSum(const __m128* pieces) noexcept
{
    auto sum = _mm_setzero_ps();
    for (int k = 0; k < 8; ++k)
        sum = _mm_add_ps(sum, pieces[k]);
    return sum;
}

// The engine's all-pass step, a vector of samples at a time.
template <typename Vector>
[[gnu::always_inline]] inline void allPassRun(float* stored, float* samples, int count) noexcept
{
    constexpr int width = static_cast<int>(sizeof(Vector) / sizeof(float));
    const Vector half = Vector{} + 0.5f;
    int t = 0;
    for (; t + width <= count; t += width)
    {
        Vector b, in;
        std::memcpy(&b, stored + t, sizeof b);
        std::memcpy(&in, samples + t, sizeof in);
        Vector kept = in + b * half;
        undenormalise(kept);
        const Vector out = b - in;
        std::memcpy(stored + t, &kept, sizeof kept);
        std::memcpy(samples + t, &out, sizeof out);
    }
    for (; t < count; ++t)
    {
        const auto b = stored[t];
        auto kept = samples[t] + b * 0.5f;
        undenormalise(kept);
        stored[t] = kept;
        samples[t] = b - samples[t];
    }
}

// Two of the engine's groups of four combs side by side, one per 128-bit half: the shuffles that turn a
// group between comb-major and time-major stay inside their half, so each comb sees the plain loop's steps.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2
{
using Coefficients = ReverbCombKernels::Coefficients<Floats8>;

// _MM_TRANSPOSE4_PS in each half.
inline void transpose(Floats8& a, Floats8& b, Floats8& c, Floats8& d) noexcept
{
    const auto t0 = _mm256_unpacklo_ps(a, b);
    const auto t1 = _mm256_unpackhi_ps(a, b);
    const auto t2 = _mm256_unpacklo_ps(c, d);
    const auto t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

inline __m256 pair(__m128 low, __m128 high) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

inline Coefficients coefficients(const Block& b, int i) noexcept
{
    return {_mm256_broadcast_ss(b.damp + i), _mm256_broadcast_ss(b.keep + i),
            _mm256_broadcast_ss(b.feedback + i), _mm256_broadcast_ss(b.input + i)};
}

// Four samples of one channel's eight combs from `position` on; their stored values summed into `out` in
// the plain loop's order.
inline void channel(float* const* lines, int position, Floats8& last, const Coefficients* c,
                    float* out) noexcept
{
    __m128 pieces[8];
    for (int k = 0; k < 8; ++k)
        pieces[k] = _mm_loadu_ps(lines[k] + position);

    _mm_storeu_ps(out + position, channelSum(pieces));

    Floats8 s0 = pair(pieces[0], pieces[4]);
    Floats8 s1 = pair(pieces[1], pieces[5]);
    Floats8 s2 = pair(pieces[2], pieces[6]);
    Floats8 s3 = pair(pieces[3], pieces[7]);
    transpose(s0, s1, s2, s3);
    step(s0, last, c[0]);
    step(s1, last, c[1]);
    step(s2, last, c[2]);
    step(s3, last, c[3]);
    transpose(s0, s1, s2, s3);

    const __m256 rows[4] = {s0, s1, s2, s3};
    for (int k = 0; k < 4; ++k)
    {
        _mm_storeu_ps(lines[k] + position, _mm256_castps256_ps128(rows[k]));
        _mm_storeu_ps(lines[4 + k] + position, _mm256_extractf128_ps(rows[k], 1));
    }
}

template <bool bothChannels> inline void run(const Block& b, int count) noexcept
{
    Floats8 lastLeft = _mm256_loadu_ps(b.last);
    Floats8 lastRight = bothChannels ? _mm256_loadu_ps(b.last + 8) : _mm256_setzero_ps();
    for (int i = 0; i < count; i += 4)
    {
        const Coefficients c[4] = {coefficients(b, i), coefficients(b, i + 1), coefficients(b, i + 2),
                                   coefficients(b, i + 3)};
        channel(b.lines, i, lastLeft, c, b.outLeft);
        if constexpr (bothChannels)
            channel(b.lines + 8, i, lastRight, c, b.outRight);
    }
    _mm256_storeu_ps(b.last, lastLeft);
    if constexpr (bothChannels)
        _mm256_storeu_ps(b.last + 8, lastRight);
}

void stereo(const Block& b, int count) noexcept
{
    run<true>(b, count);
}

void mono(const Block& b, int count) noexcept
{
    run<false>(b, count);
}

void allPass(float* stored, float* samples, int count) noexcept
{
    allPassRun<Floats8>(stored, samples, count);
}
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// All four groups side by side, one per 128-bit quarter; mono has only two groups and keeps the avx2 loop.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq")
#endif
namespace avx512
{
using Coefficients = ReverbCombKernels::Coefficients<Floats16>;

// GCC 12's unmasked unpacks and extracts pass an undefined vector that -Wmaybe-uninitialized flags; the
// zero-masked forms with every lane kept are the same instructions.
constexpr __mmask16 allLanes = 0xffff;

inline void transpose(Floats16& a, Floats16& b, Floats16& c, Floats16& d) noexcept
{
    const auto t0 = _mm512_maskz_unpacklo_ps(allLanes, a, b);
    const auto t1 = _mm512_maskz_unpackhi_ps(allLanes, a, b);
    const auto t2 = _mm512_maskz_unpacklo_ps(allLanes, c, d);
    const auto t3 = _mm512_maskz_unpackhi_ps(allLanes, c, d);
    a = _mm512_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm512_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm512_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm512_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

inline __m512 quarters(__m128 q0, __m128 q1, __m128 q2, __m128 q3) noexcept
{
    const auto low = _mm256_insertf128_ps(_mm256_castps128_ps256(q0), q1, 1);
    const auto high = _mm256_insertf128_ps(_mm256_castps128_ps256(q2), q3, 1);
    return _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
}

inline Coefficients coefficients(const Block& b, int i) noexcept
{
    return {_mm512_set1_ps(b.damp[i]), _mm512_set1_ps(b.keep[i]), _mm512_set1_ps(b.feedback[i]),
            _mm512_set1_ps(b.input[i])};
}

void allPass(float* stored, float* samples, int count) noexcept
{
    allPassRun<Floats16>(stored, samples, count);
    clearUpperVectorRegisters();
}

void stereo(const Block& b, int count) noexcept
{
    Floats16 last = _mm512_loadu_ps(b.last);
    for (int i = 0; i < count; i += 4)
    {
        const Coefficients c[4] = {coefficients(b, i), coefficients(b, i + 1), coefficients(b, i + 2),
                                   coefficients(b, i + 3)};
        __m128 pieces[16];
        for (int k = 0; k < 16; ++k)
            pieces[k] = _mm_loadu_ps(b.lines[k] + i);
        _mm_storeu_ps(b.outLeft + i, channelSum(pieces));
        _mm_storeu_ps(b.outRight + i, channelSum(pieces + 8));

        Floats16 s0 = quarters(pieces[0], pieces[4], pieces[8], pieces[12]);
        Floats16 s1 = quarters(pieces[1], pieces[5], pieces[9], pieces[13]);
        Floats16 s2 = quarters(pieces[2], pieces[6], pieces[10], pieces[14]);
        Floats16 s3 = quarters(pieces[3], pieces[7], pieces[11], pieces[15]);
        transpose(s0, s1, s2, s3);
        step(s0, last, c[0]);
        step(s1, last, c[1]);
        step(s2, last, c[2]);
        step(s3, last, c[3]);
        transpose(s0, s1, s2, s3);

        const __m512 rows[4] = {s0, s1, s2, s3};
        for (int k = 0; k < 4; ++k)
        {
            _mm_storeu_ps(b.lines[k] + i, _mm512_maskz_extractf32x4_ps(0xf, rows[k], 0));
            _mm_storeu_ps(b.lines[4 + k] + i, _mm512_maskz_extractf32x4_ps(0xf, rows[k], 1));
            _mm_storeu_ps(b.lines[8 + k] + i, _mm512_maskz_extractf32x4_ps(0xf, rows[k], 2));
            _mm_storeu_ps(b.lines[12 + k] + i, _mm512_maskz_extractf32x4_ps(0xf, rows[k], 3));
        }
    }
    _mm512_storeu_ps(b.last, last);

    clearUpperVectorRegisters();
}
} // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const Set avx2Set{"avx2", avx2::stereo, avx2::mono, avx2::allPass};
const Set avx512Set{"avx512", avx512::stereo, avx2::mono, avx512::allPass};
#endif
} // namespace

const Set* widest() noexcept
{
    static const Set* const chosen = []() -> const Set*
    {
#if TESSARINE_WIDE_VECTORS
        if (cpuRunsAvx512())
            return &avx512Set;
        if (cpuRunsAvx2())
            return &avx2Set;
#endif
        return nullptr;
    }();
    return chosen;
}

std::vector<const Set*> available()
{
    std::vector<const Set*> sets;
#if TESSARINE_WIDE_VECTORS
    appendSetsThisCpuRuns(sets, avx2Set, avx512Set);
#endif
    return sets;
}
} // namespace ReverbCombKernels
