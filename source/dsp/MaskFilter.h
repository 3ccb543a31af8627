#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CacheLineVector.h"
#include "MaskFilterKernels.h"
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

    // kernels: the loops around the transforms; tests choose each set the CPU runs, everything else the best.
    explicit MaskFilter(int order = standardOrder,
                        const MaskFilterKernels::Set& kernels = MaskFilterKernels::best());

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
    // Both columns a frame reads, each read at every bin's row, from the cache where it has them.
    std::array<const float*, 2> blendedColumns(int channel, const float* lower, const float* upper,
                                               int32_t rows) noexcept;

    int fftSize;
    int hop;
    int bins;
    int ringMask;

    RealFft fft;
    const MaskFilterKernels::Set* kernels;
    CacheLineVector<float> window;
    // The synthesis window is window * synthesisScale: 0.5, as four overlapping window^2 * 0.5 sum to one,
    // and the inverse transform's 1/size. Powers of two, so applying it as one factor rounds the same.
    float synthesisScale;
    std::vector<float> binPositions;

    // Row taps for a mask of tableRows rows, rebuilt when the rate or the row count changes. Bins sharing the
    // row below form runs (positions rise with k), and each run is cut into blocks of the kernels' width, so
    // a frame reads each pair of rows once per block (see MaskFilterKernels::Set::rowBlend). rowFraction has
    // the kernels' overhang after the last bin.
    CacheLineVector<float> rowFraction;
    std::vector<int32_t> blockStart;
    std::vector<int32_t> blockLow;
    std::vector<int32_t> blockHigh;
    int32_t numBlocks = 0;
    int32_t tableRows = 0;

    // A mask column read at every bin's row, with a copy of the column it came from. The scan crosses a
    // column only every few hops, so most frames find both of theirs here, and after a step the lower one is
    // the last frame's upper. Found by content, so a new mask needs no notice (a new row table clears it); a
    // mask taller than cachedRows is read afresh every frame.
    static constexpr int32_t cachedRows = 1024;
    struct BlendedColumn
    {
        std::vector<float> source;
        CacheLineVector<float> perBin; // with the kernels' overhang
        bool valid = false;
    };
    std::array<std::array<BlendedColumn, 2>, maxChannels> columnCache;

    std::array<CacheLineVector<float>, maxChannels> inputRing;
    std::array<CacheLineVector<float>, maxChannels> outputRing;
    int32_t ringPos = 0;
    int32_t hopCounter = 0;
};
