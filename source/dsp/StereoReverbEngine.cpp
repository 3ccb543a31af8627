/*
 * Runs the input through parallel damped combs, then each channel's comb sum through four
 * all-passes in series, and mixes the result with the dry signal. A block is cut into chunks that
 * fit the member scratch arrays; each chunk fills the input and coefficient ramps first, because
 * the combs read them, and the all-passes then work in place on the comb output. Within a chunk,
 * work is cut again where a delay line wraps, so that vectors read contiguous memory. All delay
 * lines point into one buffer that setSampleRate lays out, so it must not overlap with processing.
 */
#include "StereoReverbEngine.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define TESSARINE_REVERB_SSE 1
#else
#define TESSARINE_REVERB_SSE 0
#endif

namespace
{
#if TESSARINE_REVERB_SSE
// Four floats handled lane by lane. Both versions offer the same operations, so the filter code
// below is written once. Loads and stores accept unaligned addresses, which the delay lines need
// because their position can be any index.
struct Quad
{
    __m128 v;

    static Quad load(const float* p) noexcept { return {_mm_loadu_ps(p)}; }
    static Quad splat(float x) noexcept { return {_mm_set1_ps(x)}; }
    void store(float* p) const noexcept { _mm_storeu_ps(p, v); }

    friend Quad operator+(Quad a, Quad b) noexcept { return {_mm_add_ps(a.v, b.v)}; }
    friend Quad operator-(Quad a, Quad b) noexcept { return {_mm_sub_ps(a.v, b.v)}; }
    friend Quad operator*(Quad a, Quad b) noexcept { return {_mm_mul_ps(a.v, b.v)}; }
};

inline void transpose(Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
}
#else
struct Quad
{
    float v[4];

    static Quad load(const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static Quad splat(float x) noexcept { return {{x, x, x, x}}; }
    void store(float* p) const noexcept { std::copy(v, v + 4, p); }

    friend Quad operator+(Quad a, Quad b) noexcept
    {
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
    }
    friend Quad operator-(Quad a, Quad b) noexcept
    {
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
    }
    friend Quad operator*(Quad a, Quad b) noexcept
    {
        return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
    }
};

inline void transpose(Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    // Swaps each pair across the diagonal once, which turns rows into columns in place. Doing it
    // twice restores the original, and combGroup relies on that to go back to one vector per comb.
    std::swap(a.v[1], b.v[0]);
    std::swap(a.v[2], c.v[0]);
    std::swap(a.v[3], d.v[0]);
    std::swap(b.v[2], c.v[1]);
    std::swap(b.v[3], d.v[1]);
    std::swap(c.v[3], d.v[2]);
}
#endif

// The framework's reverb passes every stored value through JUCE_UNDENORMALISE, which rounds as well.
inline Quad undenormalise(Quad x) noexcept
{
#if JUCE_INTEL
    // Near 0.1 neighbouring floats are about 7.5e-9 apart, so a tail value such as 1e-9 is lost in
    // the sum and comes back as exactly 0. Reassociating float maths would cancel the pair and
    // remove the effect.
    const auto offset = Quad::splat(0.1f);
    return (x + offset) - offset;
#else
    return x;
#endif
}

// For the all-pass samples left over after the vectors, so that they round as the vectors do.
inline float undenormalise(float x) noexcept
{
    JUCE_UNDENORMALISE(x);
    return x;
}

// Each field repeats one sample's value in all four lanes, since the combs differ only in length
// and state.
struct CombCoefficients
{
    Quad damp;
    Quad keep;
    Quad feedback;
    Quad input;
};

inline CombCoefficients combCoefficients(const float* damp, const float* keep, const float* feedback,
                                         const float* input, int i) noexcept
{
    return {Quad::splat(damp[i]), Quad::splat(keep[i]), Quad::splat(feedback[i]), Quad::splat(input[i])};
}

// One sample of four combs: the stored value in, the value to store out.
inline Quad combStep(Quad stored, Quad& last, const CombCoefficients& c) noexcept
{
    // The damping low-pass must be updated before it is fed back. With stored 1, last 0, damp 0.2
    // and keep 0.8, last becomes 0.8; feedback 0.84 and zero input then store 0.672.
    last = undenormalise(stored * c.keep + last * c.damp);
    return undenormalise(c.input + last * c.feedback);
}

// Four samples of four combs from `position` on: their stored values are added to `sum`, then turned so that
// each vector holds one sample of all four combs.
inline void combGroup(float* const* lines, int position, Quad& last, Quad& sum,
                      const CombCoefficients* c) noexcept
{
    // The four samples are read before any is written back, so each line needs four contiguous
    // values from here on. runCombs ensures that by stopping at the nearest wrap.
    auto s0 = Quad::load(lines[0] + position);
    auto s1 = Quad::load(lines[1] + position);
    auto s2 = Quad::load(lines[2] + position);
    auto s3 = Quad::load(lines[3] + position);
    sum = sum + s0 + s1 + s2 + s3;
    transpose(s0, s1, s2, s3);
    // These steps must stay in time order, because each one starts from the low-pass state the
    // previous one left in last.
    s0 = combStep(s0, last, c[0]);
    s1 = combStep(s1, last, c[1]);
    s2 = combStep(s2, last, c[2]);
    s3 = combStep(s3, last, c[3]);
    transpose(s0, s1, s2, s3);
    s0.store(lines[0] + position);
    s1.store(lines[1] + position);
    s2.store(lines[2] + position);
    s3.store(lines[3] + position);
}

bool isFrozen(float freezeMode) noexcept
{
    return freezeMode >= 0.5f;
}
} // namespace

void StereoReverbEngine::DelayLine::advance(int count) noexcept
{
    // One subtraction is enough because callers advance by no more than untilWrap(): at index 1110
    // of 1116, a step of 6 lands on 0.
    index += count;
    if (index >= size)
        index -= size;
}

StereoReverbEngine::StereoReverbEngine()
{
    // Parameters come first because the resets in setSampleRate jump each smoothed value to the
    // target it has by then.
    setParameters(Parameters());
    setSampleRate(44100.0);
}

void StereoReverbEngine::setParameters(const Parameters& newParams) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParams.wetLevel * wetScaleFactor;
    dryGain.setTargetValue(newParams.dryLevel * dryScaleFactor);
    // Width shares the wet level between a channel's own reverb and the opposite one. For wet 0.9,
    // width 1 gives 0.9 and 0, while width 0 gives 0.45 and 0.45, which makes both wet sides
    // equal.
    wetGain1.setTargetValue(0.5f * wet * (1.0f + newParams.width));
    wetGain2.setTargetValue(0.5f * wet * (1.0f - newParams.width));

    gain = isFrozen(newParams.freezeMode) ? 0.0f : 0.015f;
    parameters = newParams;

    // Frozen combs recirculate their contents undamped at feedback 1, and the zero input gain
    // above keeps new sound out. Otherwise a room size of 0 to 1 maps to feedback 0.7 to 0.98,
    // below 1 so that the tail decays.
    if (isFrozen(parameters.freezeMode))
    {
        damping.setTargetValue(0.0f);
        feedback.setTargetValue(1.0f);
    }
    else
    {
        damping.setTargetValue(parameters.damping * 0.4f);
        feedback.setTargetValue(parameters.roomSize * 0.28f + 0.7f);
    }
}

void StereoReverbEngine::setSampleRate(double sampleRate)
{
    jassert(sampleRate > 0);

    static constexpr int combTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}; // at 44.1 kHz
    static constexpr int allPassTunings[] = {556, 441, 341, 225};
    // Makes the right channel's lines slightly longer than the left's, so the two tails differ
    // although both are fed the same mono sum.
    constexpr int stereoSpread = 23;
    const int intSampleRate = static_cast<int>(sampleRate);

    // The framework keeps a line's position when its length is unchanged; below 40 Hz it would divide by
    // zero.
    const auto resize = [intSampleRate](DelayLine& line, int tuning)
    {
        // Multiplies before dividing to keep precision, then truncates: 1116 at 48 kHz becomes
        // 1214 samples.
        const auto size = juce::jmax(1, (intSampleRate * tuning) / 44100);
        if (size != line.size)
        {
            line.size = size;
            line.index = 0;
        }
    };

    for (int i = 0; i < numCombs; ++i)
    {
        resize(combs[static_cast<size_t>(i)], combTunings[i]);
        resize(combs[static_cast<size_t>(numCombs + i)], combTunings[i] + stereoSpread);
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        resize(allPasses[static_cast<size_t>(i)], allPassTunings[i]);
        resize(allPasses[static_cast<size_t>(numAllPasses + i)], allPassTunings[i] + stereoSpread);
    }

    size_t total = 0;
    for (const auto& line : combs)
        total += static_cast<size_t>(line.size);
    for (const auto& line : allPasses)
        total += static_cast<size_t>(line.size);
    // Assigning also clears any old tail. It may move the buffer, so the line pointers are handed
    // out only afterwards.
    storage.assign(total, 0.0f);

    auto* next = storage.data();
    for (auto& line : combs)
    {
        line.data = next;
        next += line.size;
    }
    for (auto& line : allPasses)
    {
        line.data = next;
        next += line.size;
    }
    combLast.fill(0.0f);

    const double smoothTime = 0.01;
    damping.reset(sampleRate, smoothTime);
    feedback.reset(sampleRate, smoothTime);
    dryGain.reset(sampleRate, smoothTime);
    wetGain1.reset(sampleRate, smoothTime);
    wetGain2.reset(sampleRate, smoothTime);
}

void StereoReverbEngine::reset() noexcept
{
    // Silences the tail only; line positions, gains and running ramps stay as they are.
    std::fill(storage.begin(), storage.end(), 0.0f);
    combLast.fill(0.0f);
}

void StereoReverbEngine::processStereo(float* left, float* right, int numSamples) noexcept
{
    // The template argument counts groups of four combs: four for both channels, two for the left
    // alone. 600 samples run as chunks of 256, 256 and 88.
    for (int pos = 0; pos < numSamples; pos += maxChunk)
        processChunk<4>(left + pos, right + pos, juce::jmin(maxChunk, numSamples - pos));
}

void StereoReverbEngine::processMono(float* samples, int numSamples) noexcept
{
    // The right channel's lines are neither read nor advanced here, so they keep their contents
    // and positions until the next stereo call.
    for (int pos = 0; pos < numSamples; pos += maxChunk)
        processChunk<2>(samples + pos, nullptr, juce::jmin(maxChunk, numSamples - pos));
}

template <int numGroups>
void StereoReverbEngine::processChunk(float* left, float* right, int numSamples) noexcept
{
    constexpr bool stereo = numGroups == 4;

    // The input is copied to scratch because the dry samples are still needed for the mix, which
    // overwrites them in place.
    if constexpr (stereo)
        for (int i = 0; i < numSamples; ++i)
            input[static_cast<size_t>(i)] = (left[i] + right[i]) * gain;
    else
        for (int i = 0; i < numSamples; ++i)
            input[static_cast<size_t>(i)] = left[i] * gain;

    // Each call draws the next values of the damping and feedback ramps, so it must run exactly
    // once per chunk, before the combs.
    fillRamps(numSamples);

    runCombs<numGroups>(numSamples);

    runAllPasses(0, outLeft.data(), numSamples);
    if constexpr (stereo)
        runAllPasses(1, outRight.data(), numSamples);

    // The mono path leaves the cross-feed gain's ramp where it is, as the framework's does.
    const auto ramp = [numSamples](juce::SmoothedValue<float>& value, float* dest)
    {
        if (value.isSmoothing())
            for (int i = 0; i < numSamples; ++i)
                dest[i] = value.getNextValue();
        else
            std::fill(dest, dest + numSamples, value.getTargetValue());
    };
    ramp(dryGain, dryRamp.data());
    ramp(wetGain1, wet1Ramp.data());

    if constexpr (stereo)
    {
        ramp(wetGain2, wet2Ramp.data());
        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = static_cast<size_t>(i);
            const auto l = outLeft[k];
            const auto r = outRight[k];
            left[i] = l * wet1Ramp[k] + r * wet2Ramp[k] + left[i] * dryRamp[k];
            right[i] = r * wet1Ramp[k] + l * wet2Ramp[k] + right[i] * dryRamp[k];
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = static_cast<size_t>(i);
            left[i] = outLeft[k] * wet1Ramp[k] + left[i] * dryRamp[k];
        }
    }
}

void StereoReverbEngine::fillRamps(int numSamples) noexcept
{
    if (damping.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            dampRamp[static_cast<size_t>(i)] = damping.getNextValue();
    else
        std::fill(dampRamp.begin(), dampRamp.begin() + numSamples, damping.getTargetValue());

    if (feedback.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            feedbackRamp[static_cast<size_t>(i)] = feedback.getNextValue();
    else
        std::fill(feedbackRamp.begin(), feedbackRamp.begin() + numSamples, feedback.getTargetValue());

    for (int i = 0; i < numSamples; ++i)
        keepRamp[static_cast<size_t>(i)] = 1.0f - dampRamp[static_cast<size_t>(i)];
}

template <int numGroups> void StereoReverbEngine::runCombs(int numSamples) noexcept
{
    constexpr int numLanes = 4 * numGroups;
    int i = 0;
    while (i < numSamples)
    {
        // The line closest to its end limits the run for all of them, so none wraps inside a
        // vector step.
        auto run = numSamples - i;
        for (int k = 0; k < numLanes; ++k)
            run = juce::jmin(run, combs[static_cast<size_t>(k)].untilWrap());

        if (run >= 4)
        {
            // Rounds down to whole vectors: with 10 samples left and no wrap near, 8 go through
            // combSteps and the last 2 one at a time.
            run &= ~3;
            combSteps<numGroups>(i, run);
            for (int k = 0; k < numLanes; ++k)
                combs[static_cast<size_t>(k)].advance(run);
        }
        else
        {
            // This call advances the lines itself, whereas combSteps leaves that to its caller.
            combSingleStep<numGroups>(i);
            run = 1;
        }
        i += run;
    }
}

template <int numGroups> void StereoReverbEngine::combSteps(int start, int count) noexcept
{
    std::array<float*, 4 * numGroups> lines;
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k] = combs[k].data + combs[k].index;

    if (combKernels != nullptr)
    {
        // The ramps, input and outputs are offset to this run, but combLast is not: it holds one
        // value per comb, carried from run to run.
        const ReverbCombKernels::Block block{lines.data(),
                                             combLast.data(),
                                             dampRamp.data() + start,
                                             keepRamp.data() + start,
                                             feedbackRamp.data() + start,
                                             input.data() + start,
                                             outLeft.data() + start,
                                             outRight.data() + start};
        if constexpr (numGroups == 4)
            combKernels->stereo(block, count);
        else
            combKernels->mono(block, count);
        return;
    }

    // Named, not indexed, so that the compiler keeps them in registers.
    auto last0 = Quad::load(combLast.data());
    auto last1 = Quad::load(combLast.data() + 4);
    // In mono these are only placeholders and are not written back, so the right channel's filter
    // state survives.
    auto last2 = numGroups == 4 ? Quad::load(combLast.data() + 8) : Quad::splat(0.0f);
    auto last3 = numGroups == 4 ? Quad::load(combLast.data() + 12) : Quad::splat(0.0f);

    const auto* damp = dampRamp.data() + start;
    const auto* keep = keepRamp.data() + start;
    const auto* fb = feedbackRamp.data() + start;
    const auto* in = input.data() + start;

    for (int i = 0; i < count; i += 4)
    {
        const CombCoefficients c[4] = {
            combCoefficients(damp, keep, fb, in, i), combCoefficients(damp, keep, fb, in, i + 1),
            combCoefficients(damp, keep, fb, in, i + 2), combCoefficients(damp, keep, fb, in, i + 3)};

        // A channel sums its combs from zero in the framework's order.
        auto sumLeft = Quad::splat(0.0f);
        combGroup(lines.data(), i, last0, sumLeft, c);
        combGroup(lines.data() + 4, i, last1, sumLeft, c);
        sumLeft.store(outLeft.data() + start + i);

        if constexpr (numGroups == 4)
        {
            auto sumRight = Quad::splat(0.0f);
            combGroup(lines.data() + 8, i, last2, sumRight, c);
            combGroup(lines.data() + 12, i, last3, sumRight, c);
            sumRight.store(outRight.data() + start + i);
        }
    }

    // Both the next run and combSingleStep continue from combLast, so the state has to be written
    // back before returning.
    last0.store(combLast.data());
    last1.store(combLast.data() + 4);
    if constexpr (numGroups == 4)
    {
        last2.store(combLast.data() + 8);
        last3.store(combLast.data() + 12);
    }
}

template <int numGroups> void StereoReverbEngine::combSingleStep(int position) noexcept
{
    const auto c =
        combCoefficients(dampRamp.data(), keepRamp.data(), feedbackRamp.data(), input.data(), position);
    float sums[2] = {0.0f, 0.0f};
    for (size_t g = 0; g < numGroups; ++g)
    {
        alignas(16) float values[4];
        for (size_t j = 0; j < 4; ++j)
        {
            const auto& line = combs[4 * g + j];
            values[j] = line.data[line.index];
            // Groups 0 and 1 add to the left sum, 2 and 3 to the right. The sum takes the old
            // stored values, before the step below replaces them.
            sums[g / 2] += values[j];
        }

        auto last = Quad::load(combLast.data() + 4 * g);
        combStep(Quad::load(values), last, c).store(values);
        last.store(combLast.data() + 4 * g);

        for (size_t j = 0; j < 4; ++j)
        {
            auto& line = combs[4 * g + j];
            line.data[line.index] = values[j];
            line.advance(1);
        }
    }

    outLeft[static_cast<size_t>(position)] = sums[0];
    if constexpr (numGroups == 4)
        outRight[static_cast<size_t>(position)] = sums[1];
}

void StereoReverbEngine::runAllPasses(int channel, float* samples, int numSamples) noexcept
{
    const auto half = Quad::splat(0.5f);
    // The stages are in series: each filters the whole chunk in place before the next one reads
    // it.
    for (int j = 0; j < numAllPasses; ++j)
    {
        auto& line = allPasses[static_cast<size_t>(channel * numAllPasses + j)];
        for (int i = 0; i < numSamples;)
        {
            // Up to the wrap each stored value is used once, so no sample in a run depends on
            // another and they can be computed four at a time.
            const auto run = juce::jmin(numSamples - i, line.untilWrap());
            auto* stored = line.data + line.index;
            auto* x = samples + i;
            if (combKernels != nullptr)
                combKernels->allPass(stored, x, run);
            else
            {
                int t = 0;
                for (; t + 4 <= run; t += 4)
                {
                    // Both outputs need the old stored value and the old input, so both are loaded
                    // before either is overwritten. With x 1 and b 0.5, the line stores 1.25 and
                    // the output is -0.5.
                    const auto b = Quad::load(stored + t);
                    const auto in = Quad::load(x + t);
                    undenormalise(in + b * half).store(stored + t);
                    (b - in).store(x + t);
                }
                for (; t < run; ++t)
                {
                    const auto b = stored[t];
                    stored[t] = undenormalise(x[t] + b * 0.5f);
                    x[t] = b - x[t];
                }
            }
            line.advance(run);
            i += run;
        }
    }
}
