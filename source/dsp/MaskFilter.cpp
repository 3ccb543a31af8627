/*
 * Filters audio by cutting it into overlapping frames and scaling each frame's spectrum with gains
 * read from an image mask. Process trades samples with the input and output rings, and after every
 * hop processFrame windows the latest frame, transforms it, applies the gains and adds the result
 * back to the output ring. The gains come from the two mask columns around the scan position, read
 * at each bin's row through a table and a small cache. Prepare must run first, as it places the
 * bins on the row axis.
 */
#include "MaskFilter.h"

#include "MaskRowAxis.h"
#include "image/MaskSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Only masks that can be read between two columns shape the sound; anything else means "no mask".
bool isUsable(const ImageEngine::Mask* mask) noexcept
{
    // The size checks matter as much as the null check: processFrame indexes both planes by column
    // times rows without looking again.
    if (mask == nullptr || mask->columns < 2 || mask->rows < 1)
        return false;
    const auto cells = static_cast<std::size_t>(mask->columns) * static_cast<std::size_t>(mask->rows);
    return mask->left.size() >= cells && mask->right.size() >= cells;
}
} // namespace

// The sizes are declared before the buffers in the class, so they are set when the buffers are
// sized from them. Order 11 gives frames of 2048, a hop of 512, 1025 bins and a ring mask of 2047.
// The block lists have room for one block per bin, the worst case.
MaskFilter::MaskFilter(int order, const MaskFilterKernels::Set& kernelSet)
    : fftSize(1 << order), hop(fftSize / 4), bins(fftSize / 2 + 1), ringMask(fftSize - 1), fft(order),
      kernels(&kernelSet), window(static_cast<std::size_t>(fftSize)),
      synthesisScale(0.5f / static_cast<float>(fftSize)), binPositions(static_cast<std::size_t>(bins)),
      rowFraction(static_cast<std::size_t>(bins + MaskFilterKernels::overhang)),
      blockStart(static_cast<std::size_t>(bins)), blockLow(static_cast<std::size_t>(bins)),
      blockHigh(static_cast<std::size_t>(bins))
{
    constexpr float fullTurn = 6.28318530717958647692f;
    for (int n = 0; n < fftSize; ++n)
    {
        // Divided by fftSize, not fftSize - 1: the window is periodic, which is what makes the
        // squared windows a hop apart add up to a constant.
        const auto phase = fullTurn * static_cast<float>(n) / static_cast<float>(fftSize);
        window[static_cast<std::size_t>(n)] = std::sqrt(0.5f - 0.5f * std::cos(phase));
    }
    for (auto& channel : columnCache)
        for (auto& column : channel)
        {
            // Full size from the start, so that storing a column later does not allocate on the
            // audio thread.
            column.source.assign(static_cast<std::size_t>(cachedRows), 0.0f);
            column.perBin.assign(static_cast<std::size_t>(bins + MaskFilterKernels::overhang), 0.0f);
        }
    for (int c = 0; c < maxChannels; ++c)
    {
        inputRing[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(fftSize), 0.0f);
        outputRing[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(fftSize), 0.0f);
    }
}

void MaskFilter::prepare(double sampleRate)
{
    // A zero, negative or non-finite rate falls back to 44100 so the bin positions stay
    // computable.
    const auto rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    const MaskRowAxis rows(rate);
    for (int k = 0; k < bins; ++k)
        binPositions[static_cast<std::size_t>(k)] =
            static_cast<float>(rows.positionOf(static_cast<double>(k) * rate / static_cast<double>(fftSize)));
    // No usable mask has 0 rows, so the next one rebuilds the row table from the new bin positions
    // and drops the cached columns.
    tableRows = 0;
    reset();
}

// Row table and column cache stay, because they depend on the rate and the mask, not on past
// audio.
void MaskFilter::reset() noexcept
{
    for (auto& ring : inputRing)
        std::fill(ring.begin(), ring.end(), 0.0f);
    for (auto& ring : outputRing)
        std::fill(ring.begin(), ring.end(), 0.0f);
    ringPos = 0;
    hopCounter = 0;
}

void MaskFilter::process(float* const* channels, int numChannels, int numSamples,
                         const ImageEngine::Mask* mask, int mode, float depth, const ScanClock& clock,
                         int blockOffset) noexcept
{
    const auto used = std::clamp(numChannels, 0, maxChannels);
    const auto* active = isUsable(mask) ? mask : nullptr;
    if (active != nullptr && active->rows != tableRows)
        updateRowTable(active->rows);

    int done = 0;
    while (done < numSamples)
    {
        // Up to the next frame boundary: frames stay on the stream's hop grid however the host cuts blocks.
        // Frames start at ring slots that are multiples of the hop, so a run never wraps; the last bound
        // only makes that visible here.
        const auto run = std::min({numSamples - done, hop - hopCounter, fftSize - ringPos});
        for (int c = 0; c < used; ++c)
            kernels->exchange(channels[c] + done, inputRing[static_cast<std::size_t>(c)].data() + ringPos,
                              outputRing[static_cast<std::size_t>(c)].data() + ringPos, run);
        ringPos = (ringPos + run) & ringMask;
        hopCounter += run;
        done += run;

        if (hopCounter == hop)
        {
            hopCounter = 0;
            // The scan position of the last sample taken in, counted from the start of the host
            // block. Both channels use the same one.
            const auto position = clock.positionAt(blockOffset + done - 1);
            for (int c = 0; c < used; ++c)
                processFrame(c, position, active, mode, depth);
        }
    }
}

void MaskFilter::processFrame(int channel, float scanPosition, const ImageEngine::Mask* mask, int mode,
                              float depth) noexcept
{
    // ringPos is the oldest sample.
    auto* frame = fft.getTimeData();
    kernels->window(inputRing[static_cast<std::size_t>(channel)].data(), ringPos, window.data(), frame,
                    fftSize);

    fft.forward();

    // Without a mask the transforms still run, so the delay is the same with and without one.
    if (mask != nullptr)
    {
        const auto& plane = channel == 0 ? mask->left : mask->right;
        const auto rows = static_cast<std::size_t>(mask->rows);
        // A plane stores its columns one after another, each rows long, so column 3 of a 64-row
        // mask starts at cell 192.
        const auto column = ImageEngine::maskTap(scanPosition, mask->columns);
        const auto perBin =
            blendedColumns(channel, plane.data() + static_cast<std::size_t>(column.lower) * rows,
                           plane.data() + static_cast<std::size_t>(column.upper) * rows, mask->rows);
        kernels->applyGains(mode, depth, perBin[0], perBin[1], column.fraction, fft.getBinData(), bins);
    }

    fft.inverseUnscaled();
    // Added from ringPos on, the slot the next run starts at, so the oldest input sample comes out
    // one frame after it went in.
    kernels->overlapAdd(frame, window.data(), synthesisScale,
                        outputRing[static_cast<std::size_t>(channel)].data(), ringPos, fftSize);
}

// Returns the lower and upper column in that order, whichever slots hold them. Both pointers may
// be the same, and they hold only until the next call for this channel.
std::array<const float*, 2> MaskFilter::blendedColumns(int channel, const float* lower, const float* upper,
                                                       int32_t rows) noexcept
{
    auto& slots = columnCache[static_cast<std::size_t>(channel)];
    const auto cacheable = rows <= cachedRows;
    const auto bytes = static_cast<std::size_t>(rows) * sizeof(float);
    const auto find = [&](const float* column)
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto& slot = slots[static_cast<std::size_t>(i)];
            // The cacheable test comes before the comparison and keeps it inside the stored copy,
            // which has room for cachedRows values.
            if (slot.valid && cacheable && std::memcmp(slot.source.data(), column, bytes) == 0)
                return i;
        }
        return -1;
    };
    const auto read = [&](int i, const float* column)
    {
        auto& slot = slots[static_cast<std::size_t>(i)];
        kernels->rowBlend(column, blockStart.data(), blockLow.data(), blockHigh.data(), numBlocks,
                          rowFraction.data(), slot.perBin.data());
        slot.valid = cacheable;
        if (cacheable)
            std::copy(column, column + rows, slot.source.begin());
    };

    auto lowerSlot = find(lower);
    auto upperSlot = find(upper);
    if (lowerSlot < 0)
    {
        // Takes the slot that does not hold the upper column, so a column still needed is not
        // overwritten.
        lowerSlot = upperSlot == 0 ? 1 : 0;
        read(lowerSlot, lower);
        upperSlot = find(upper); // the same column at the top of the scan
    }
    if (upperSlot < 0)
    {
        // After the scan moves up one column, the old upper is found as the new lower, and just
        // this one slot is read anew.
        upperSlot = 1 - lowerSlot;
        read(upperSlot, upper);
    }
    return {slots[static_cast<std::size_t>(lowerSlot)].perBin.data(),
            slots[static_cast<std::size_t>(upperSlot)].perBin.data()};
}

// Finds the two rows and the blend fraction for every bin, and groups neighbouring bins that share
// rows into blocks. It writes only into buffers allocated by the constructor.
void MaskFilter::updateRowTable(int32_t rows) noexcept
{
    numBlocks = 0;
    const auto width = kernels->width;
    int32_t runRow = -1;
    int32_t nextBlock = 0;
    for (int k = 0; k < bins; ++k)
    {
        const auto tap = ImageEngine::maskTap(binPositions[static_cast<std::size_t>(k)], rows);
        rowFraction[static_cast<std::size_t>(k)] = tap.fraction;
        // A new block where a run starts, and every width bins along it.
        if (tap.lower != runRow || k == nextBlock)
        {
            runRow = tap.lower;
            // With a width of 8, a run of 20 bins from bin 100 gets blocks at 100, 108 and 116;
            // the next run starts its own block at 120.
            nextBlock = k + width;
            const auto b = static_cast<std::size_t>(numBlocks++);
            blockStart[b] = k;
            blockLow[b] = tap.lower;
            blockHigh[b] = tap.upper;
        }
    }
    tableRows = rows;
    // The cached columns were read with the old taps.
    for (auto& channel : columnCache)
        for (auto& column : channel)
            column.valid = false;
}
