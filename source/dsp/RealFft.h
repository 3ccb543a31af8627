#pragma once

#include <string>

struct fftwf_plan_s;

// Real-input FFT of a power-of-two size, laid out and scaled like JUCE's real-only transform: forward is
// unscaled and yields bins 0..size/2 as interleaved (re, im); inverse is scaled by 1/size. Plans and buffers
// are made in the constructor, so forward() and inverse() may run on the audio thread.
class RealFft
{
public:
    explicit RealFft(int order);
    ~RealFft();

    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    // getSize() real samples.
    float* getTimeData() noexcept { return timeData; }
    const float* getTimeData() const noexcept { return timeData; }

    // getNumBins() complex values as 2 * getNumBins() interleaved floats.
    float* getBinData() noexcept { return binData; }
    const float* getBinData() const noexcept { return binData; }

    // Time data to bins, unscaled; the time data is kept.
    void forward() noexcept;

    // Bins to time data, scaled by 1/size. The bins are used up as scratch and hold garbage afterwards.
    void inverse() noexcept;

    // As inverse(), but unscaled (size times larger): a caller that multiplies the result anyway can fold
    // the power-of-two scale into its own factor, which changes no bit and saves a pass.
    void inverseUnscaled() noexcept;

    // Both plans in FFTW's notation.
    std::string describePlans() const;

    // Planning starts from the built-in wisdom (FFTW's estimates for the sizes the plug-in uses, made ahead
    // by scripts/make-fft-wisdom) unless told otherwise here. Either way, what was planned so far is
    // forgotten. For the wisdom's tools and tests.
    static void startPlanning(bool fromBuiltInWisdom);
    // What the planner knows now, as FFTW's wisdom text.
    static std::string wisdom();
    // Whether FFTW took the built-in wisdom at the last plan (a different FFTW build does not).
    static bool builtInWisdomTaken();

private:
    // Caller holds the planner mutex.
    void release() noexcept;

    int size;
    float* timeData = nullptr;
    float* binData = nullptr;
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
};
