#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "RealFft.h"
#include "ScanClock.h"
#include "image/Mask.h"

// STFT filter that multiplies every bin by the mask column under the scan position. 2048-point frames
// every 512 samples, square-root Hann window on analysis and synthesis; output lags input by 2048 samples.
class MaskFilter
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = 512;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int maxChannels = 2;
    static constexpr int latency = fftSize;
    static_assert((fftSize & (fftSize - 1)) == 0, "the rings wrap with a mask");

    MaskFilter();

    // Not on the audio thread: bin positions for the rate, rings cleared, frame grid restarted.
    void prepare(double sampleRate);

    // Filters the first two channels in place. mode 0 is "Gate", anything else "EQ". A null mask or one
    // with fewer than two columns leaves the bins alone (a pure delay). blockOffset is this call's first
    // sample within the host block that the clock describes.
    void process(float* const* channels, int numChannels, int numSamples, const ImageEngine::Mask* mask,
                 int mode, float depth, const ScanClock& clock, int blockOffset) noexcept;

    // Where bin k (0..numBins-1) sits on the mask's row axis, 0 = lowest band edge, 1 = highest.
    float binPosition(int bin) const noexcept { return binPositions[static_cast<std::size_t>(bin)]; }

private:
    void processFrame(int channel, float scanPosition, const ImageEngine::Mask* mask, int mode,
                      float depth) noexcept;
    void updateRowTable(int32_t rows) noexcept;

    static constexpr int ringMask = fftSize - 1;

    using Ring = std::array<float, fftSize>;
    template <typename T> using PerBin = std::array<T, numBins>;

    RealFft fft;
    Ring window{};
    Ring synthesisWindow{}; // window * 0.5: four overlapping window^2 * 0.5 sum to one
    PerBin<float> binPositions{};

    // Row taps for a mask of tableRows rows, rebuilt when the rate or the row count changes. Bins sharing the
    // row below form runs (positions rise with k), so a frame reads each pair of rows once and blends a whole
    // run in straight, vectorisable loops: run i covers bins runStart[i] .. runStart[i + 1] - 1 and sits on
    // runRow[i].
    PerBin<float> rowFraction{};
    PerBin<int32_t> runRow{};
    std::array<int32_t, numBins + 1> runStart{};
    int32_t numRuns = 0;
    int32_t tableRows = 0;

    PerBin<float> binValues{};
    PerBin<float> binGains{};

    std::array<Ring, maxChannels> inputRing{};
    std::array<Ring, maxChannels> outputRing{};
    int32_t ringPos = 0;
    int32_t hopCounter = 0;
};
