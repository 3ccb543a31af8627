#include "MaskFilter.h"

#include "MaskGain.h"
#include "MaskRowAxis.h"
#include "image/MaskSampling.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only masks that can be read between two columns shape the sound; anything else means "no mask".
bool isUsable(const ImageEngine::Mask* mask) noexcept
{
    if (mask == nullptr || mask->columns < 2 || mask->rows < 1)
        return false;
    const auto cells = static_cast<std::size_t>(mask->columns) * static_cast<std::size_t>(mask->rows);
    return mask->left.size() >= cells && mask->right.size() >= cells;
}
} // namespace

MaskFilter::MaskFilter(int order)
    : fftSize(1 << order), hop(fftSize / 4), bins(fftSize / 2 + 1), ringMask(fftSize - 1), fft(order),
      window(static_cast<std::size_t>(fftSize)), synthesisWindow(static_cast<std::size_t>(fftSize)),
      binPositions(static_cast<std::size_t>(bins)), rowFraction(static_cast<std::size_t>(bins)),
      runRow(static_cast<std::size_t>(bins)), runStart(static_cast<std::size_t>(bins) + 1),
      binValues(static_cast<std::size_t>(bins)), binGains(static_cast<std::size_t>(bins))
{
    constexpr float fullTurn = 6.28318530717958647692f;
    // The inverse transform's 1/size rides on the synthesis window: a power of two, so exact.
    const auto inverseScale = 1.0f / static_cast<float>(fftSize);
    for (int n = 0; n < fftSize; ++n)
    {
        const auto phase = fullTurn * static_cast<float>(n) / static_cast<float>(fftSize);
        window[static_cast<std::size_t>(n)] = std::sqrt(0.5f - 0.5f * std::cos(phase));
        synthesisWindow[static_cast<std::size_t>(n)] =
            window[static_cast<std::size_t>(n)] * 0.5f * inverseScale;
    }
    for (int c = 0; c < maxChannels; ++c)
    {
        inputRing[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(fftSize), 0.0f);
        outputRing[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(fftSize), 0.0f);
    }
}

void MaskFilter::prepare(double sampleRate)
{
    const auto rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    const MaskRowAxis rows(rate);
    for (int k = 0; k < bins; ++k)
        binPositions[static_cast<std::size_t>(k)] =
            static_cast<float>(rows.positionOf(static_cast<double>(k) * rate / static_cast<double>(fftSize)));
    tableRows = 0;
    reset();
}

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
        {
            auto* data = channels[c] + done;
            auto* in = inputRing[static_cast<std::size_t>(c)].data() + ringPos;
            auto* out = outputRing[static_cast<std::size_t>(c)].data() + ringPos;
            for (int i = 0; i < run; ++i)
            {
                in[i] = data[i];
                data[i] = out[i];
                out[i] = 0.0f;
            }
        }
        ringPos = (ringPos + run) & ringMask;
        hopCounter += run;
        done += run;

        if (hopCounter == hop)
        {
            hopCounter = 0;
            const auto position = clock.positionAt(blockOffset + done - 1);
            for (int c = 0; c < used; ++c)
                processFrame(c, position, active, mode, depth);
        }
    }
}

void MaskFilter::processFrame(int channel, float scanPosition, const ImageEngine::Mask* mask, int mode,
                              float depth) noexcept
{
    const auto* in = inputRing[static_cast<std::size_t>(channel)].data();
    auto* out = outputRing[static_cast<std::size_t>(channel)].data();
    const auto* analysis = window.data();
    const auto* synthesis = synthesisWindow.data();
    auto* frame = fft.getTimeData();

    // ringPos is the oldest sample; the ring is walked as two straight runs so the loops vectorise.
    const auto head = fftSize - ringPos;
    for (int n = 0; n < head; ++n)
        frame[n] = in[ringPos + n] * analysis[n];
    for (int n = head; n < fftSize; ++n)
        frame[n] = in[n - head] * analysis[n];

    fft.forward();

    if (mask != nullptr)
    {
        const auto& plane = channel == 0 ? mask->left : mask->right;
        const auto columns = mask->columns;
        const auto rows = static_cast<std::size_t>(mask->rows);

        const auto column = ImageEngine::maskTap(scanPosition, columns);
        const auto* column0 = plane.data() + static_cast<std::size_t>(column.lower) * rows;
        const auto* column1 = plane.data() + static_cast<std::size_t>(column.upper) * rows;

        const auto* rowOf = runRow.data();
        const auto* starts = runStart.data();
        const auto* fractions = rowFraction.data();
        auto* values = binValues.data();
        for (int run = 0; run < numRuns; ++run)
        {
            const auto r0 = static_cast<std::size_t>(rowOf[run]);
            const auto r1 = std::min(r0 + 1, rows - 1);
            const auto low0 = column0[r0];
            const auto high0 = column0[r1];
            const auto low1 = column1[r0];
            const auto high1 = column1[r1];
            for (auto k = starts[run]; k < starts[run + 1]; ++k)
            {
                const auto a = ImageEngine::maskBlend(low0, high0, fractions[k]);
                const auto b = ImageEngine::maskBlend(low1, high1, fractions[k]);
                values[k] = ImageEngine::maskBlend(a, b, column.fraction);
            }
        }
        MaskGain::fill(mode, depth, binValues.data(), binGains.data(), bins);

        auto* data = fft.getBinData();
        const auto* gains = binGains.data();
        for (int k = 0; k < bins; ++k)
        {
            data[2 * k] *= gains[k];
            data[2 * k + 1] *= gains[k];
        }
    }

    fft.inverseUnscaled();

    for (int n = 0; n < head; ++n)
        out[ringPos + n] += frame[n] * synthesis[n];
    for (int n = head; n < fftSize; ++n)
        out[n - head] += frame[n] * synthesis[n];
}

void MaskFilter::updateRowTable(int32_t rows) noexcept
{
    numRuns = 0;
    for (int k = 0; k < bins; ++k)
    {
        const auto tap = ImageEngine::maskTap(binPositions[k], rows);
        const auto r0 = tap.lower;
        rowFraction[k] = tap.fraction;
        if (numRuns == 0 || runRow[numRuns - 1] != r0)
        {
            runRow[numRuns] = r0;
            runStart[numRuns] = k;
            ++numRuns;
        }
    }
    runStart[static_cast<std::size_t>(numRuns)] = bins;
    tableRows = rows;
}
