#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RealFft.h"
#include "ScanClock.h"
#include "image/Mask.h"

// STFT filter that multiplies every bin by the mask column under the scan position. Frames of 2^order
// samples every quarter frame, square-root Hann window on analysis and synthesis; output lags input by one
// frame. The size is fixed at construction: everything is allocated there.
class MaskFilter
{
public:
    static constexpr int standardOrder = 11;
    static constexpr int standardSize = 1 << standardOrder; // the default frame, and its latency
    static constexpr int maxChannels = 2;

    explicit MaskFilter(int order = standardOrder);

    int frameSize() const noexcept { return fftSize; }
    int hopSize() const noexcept { return hop; }
    int numBins() const noexcept { return bins; }
    int latency() const noexcept { return fftSize; }

    // Not on the audio thread: bin positions for the rate, rings cleared, frame grid restarted.
    void prepare(double sampleRate);
    // Rings cleared and the frame grid restarted, keeping the rate; allocates nothing.
    void reset() noexcept;

    // Filters the first two channels in place. mode 0 is "Gate", anything else "EQ". A null mask or one
    // with fewer than two columns leaves the bins alone (a pure delay). blockOffset is this call's first
    // sample within the host block that the clock describes.
    void process(float* const* channels, int numChannels, int numSamples, const ImageEngine::Mask* mask,
                 int mode, float depth, const ScanClock& clock, int blockOffset) noexcept;

    // Where bin k (0..numBins()-1) sits on the mask's row axis, 0 = lowest band edge, 1 = highest.
    float binPosition(int bin) const noexcept { return binPositions[static_cast<std::size_t>(bin)]; }

private:
    void processFrame(int channel, float scanPosition, const ImageEngine::Mask* mask, int mode,
                      float depth) noexcept;
    void updateRowTable(int32_t rows) noexcept;

    int fftSize;
    int hop;
    int bins;
    int ringMask;

    RealFft fft;
    std::vector<float> window;
    std::vector<float> synthesisWindow; // window * 0.5 / size: four overlapping window^2 * 0.5 sum to one
    std::vector<float> binPositions;

    // Row taps for a mask of tableRows rows, rebuilt when the rate or the row count changes. Bins sharing the
    // row below form runs (positions rise with k), so a frame reads each pair of rows once and blends a whole
    // run in straight, vectorisable loops: run i covers bins runStart[i] .. runStart[i + 1] - 1 and sits on
    // runRow[i].
    std::vector<float> rowFraction;
    std::vector<int32_t> runRow;
    std::vector<int32_t> runStart;
    int32_t numRuns = 0;
    int32_t tableRows = 0;

    std::vector<float> binValues;
    std::vector<float> binGains;

    std::array<std::vector<float>, maxChannels> inputRing;
    std::array<std::vector<float>, maxChannels> outputRing;
    int32_t ringPos = 0;
    int32_t hopCounter = 0;
};
