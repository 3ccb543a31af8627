/*
 * Rearranges, blanks or averages the cells of a picture by one of several routines, chosen by
 * number. The entry point first copies the source into the output, then the chosen routine reads
 * the untouched source and overwrites cells of the copy, so whatever it skips keeps its old
 * colour. Routines that need chance share one generator seeded for the call, which makes the
 * number and order of draws part of the result: moving a draw changes the picture for a given
 * seed. Index lists and intermediate grids live in the caller's scratch, whose old contents are
 * overwritten before use.
 */
#include "Distortions.h"

#include "DistortionRandom.h"
#include "ImageMath.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace ImageEngine
{
namespace
{
using ImageMath::blockAverage;
using ImageMath::roundToInt;

// Non-negative remainder, so offsets wrap around the grid in both directions.
int wrap(std::int64_t value, int modulus) noexcept
{
    const std::int64_t r = value % modulus;
    return static_cast<int>(r < 0 ? r + modulus : r);
}

void copyCell(const Grid& from, size_t fromIndex, Grid& to, size_t toIndex) noexcept
{
    to.red[toIndex] = from.red[fromIndex];
    to.green[toIndex] = from.green[fromIndex];
    to.blue[toIndex] = from.blue[fromIndex];
}

// Builds a table saying which source block each place shows, scrambles it by swaps, and only then
// copies cells. Since the table changes by swaps alone it stays a permutation, so no block is
// listed twice or lost.
void shuffleBlocks(const Grid& src, const Settings& settings, DistortionRandom& random, Grid& out,
                   GridScratch& scratch)
{
    constexpr int blockSize = 8;
    // Rounded up so that a partial block at the right or bottom edge counts too: 160 x 120 cells
    // give 20 x 15 blocks, a width of 161 gives 21.
    const int blocksAcross = (src.width + blockSize - 1) / blockSize;
    const int blocksDown = (src.height + blockSize - 1) / blockSize;
    const int blockCount = blocksAcross * blocksDown;
    if (blockCount <= 0)
        return;

    // Locality 0 lets a swap reach across the whole grid; locality 1 keeps it to the neighbours.
    const auto span = static_cast<float>(blocksAcross + blocksDown);
    // Runs linearly from span at locality 0 to 1 at locality 1. With 20 x 15 blocks span is 35,
    // and locality 0.5 gives -34 * 0.5 + 35 = 18. The floor of 1 keeps the draw interval valid for
    // larger localities.
    const int reach = std::max(1, roundToInt((1.0f - span) * settings.shuffle_locality + span));

    auto& sourceOf = scratch.sources;
    sourceOf.resize(static_cast<size_t>(blockCount));
    std::iota(sourceOf.begin(), sourceOf.end(), 0);
    auto& visitOrder = scratch.order;
    // Copied while the table is still the identity, so every block is visited once, in an order
    // the swaps below do not disturb.
    visitOrder = sourceOf;
    random.shuffleInPlace(visitOrder);

    for (const int b : visitOrder)
    {
        // The column is drawn before the row, in separate statements, so the order of the two
        // draws is fixed. Wrapping lets a block at one edge trade with the opposite edge.
        const int column = wrap((b % blocksAcross) + random.randomInt(-reach, reach), blocksAcross);
        const int row = wrap((b / blocksAcross) + random.randomInt(-reach, reach), blocksDown);
        std::swap(sourceOf[static_cast<size_t>(b)],
                  sourceOf[static_cast<size_t>(row * blocksAcross + column)]);
    }

    for (int k = 0; k < blockCount; ++k)
    {
        const int from = sourceOf[static_cast<size_t>(k)];
        const int toX = (k % blocksAcross) * blockSize;
        const int toY = (k / blocksAcross) * blockSize;
        const int fromX = (from % blocksAcross) * blockSize;
        const int fromY = (from / blocksAcross) * blockSize;
        for (int j = 0; j < blockSize; ++j)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // Edge blocks may be cut short: move only cells that exist at both ends.
                if (toX + i < src.width && toY + j < src.height && fromX + i < src.width &&
                    fromY + j < src.height)
                    copyCell(src, src.index(fromX + i, fromY + j), out, out.index(toX + i, toY + j));
            }
        }
    }
}

// Slides bands of three rows sideways, then, unless locked, bands of four columns up or down over
// that result. Cells pushed off one edge come back at the other.
void shiftBands(const Grid& src, const Settings& settings, DistortionRandom& random, Grid& out, Grid& rows)
{
    constexpr int rowBand = 3;
    constexpr int columnBand = 4;
    // A negative range would invert the draw interval; out-of-range values count as no shift.
    const int range = std::max(0, roundToInt(settings.shift_range) * 5);

    // All row-band draws come before the column-band draws, so the lock leaves the rows unchanged.
    for (int y0 = 0; y0 < src.height; y0 += rowBand)
    {
        // Drawn even when the range is 0, so the number of draws depends on the grid's size and
        // the lock, not on the range. A positive offset moves the band right: with offset 3 and
        // width 160, cell 0 takes its colour from cell 157.
        const int offset = random.randomInt(-range, range);
        for (int y = y0; y < std::min(y0 + rowBand, src.height); ++y)
            for (int x = 0; x < src.width; ++x)
                copyCell(src, src.index(wrap(static_cast<std::int64_t>(x) - offset, src.width), y), out,
                         out.index(x, y));
    }

    if (settings.shift_lock)
        return;

    // The column pass needs a snapshot: it writes into out, and reading from there would pick up
    // cells already moved.
    rows = out;
    for (int x0 = 0; x0 < src.width; x0 += columnBand)
    {
        const int offset = random.randomInt(-range, range);
        for (int x = x0; x < std::min(x0 + columnBand, src.width); ++x)
            for (int y = 0; y < src.height; ++y)
                copyCell(rows, rows.index(x, wrap(static_cast<std::int64_t>(y) - offset, src.height)), out,
                         out.index(x, y));
    }
}

void mirror(const Grid& src, const Settings& settings, Grid& out, Grid& halfMirrored)
{
    // Each flag means "only this axis"; none or both mean both axes.
    const bool horizontal = settings.mirror_h || !settings.mirror_v;
    const bool vertical = settings.mirror_v || !settings.mirror_h;

    // The horizontal pass copies the left half onto the right and the vertical pass then copies
    // the top of that result onto the bottom, so with both axes the top left quarter fills the
    // picture. In an odd width of 5, column 2 maps to itself and columns 3 and 4 take 1 and 0.
    halfMirrored = src;
    if (horizontal)
        for (int y = 0; y < src.height; ++y)
            for (int x = src.width / 2; x < src.width; ++x)
                copyCell(src, src.index(src.width - 1 - x, y), halfMirrored, halfMirrored.index(x, y));

    out = halfMirrored;
    if (vertical)
        for (int y = src.height / 2; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                copyCell(halfMirrored, halfMirrored.index(x, src.height - 1 - y), out, out.index(x, y));
}

// A fixed hash of position and seed, so the hole pattern does not follow the distortion index.
float dissolveNoise(int x, int y, std::int32_t seed) noexcept
{
    // Unsigned arithmetic wraps, so negative seeds are fine. The shifts below fold high bits into
    // the low 24, which are the ones kept and fit a float exactly.
    std::uint32_t h = static_cast<std::uint32_t>(y) * 0x27D4EB2Fu -
                      static_cast<std::uint32_t>(seed) * 0x7A143589u +
                      static_cast<std::uint32_t>(x) * 0x165667B1u;
    h ^= h >> 13;
    h *= 0x4BF19F61u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

void dissolve(const Grid& src, const Settings& settings, Grid& out)
{
    // A one-column grid has no left-to-right ramp; it sits at the left edge.
    const float lastColumn = static_cast<float>(std::max(1, src.width - 1));
    for (int y = 0; y < src.height; ++y)
    {
        for (int x = 0; x < src.width; ++x)
        {
            // The share of cells blanked at this column. Fade 0 gives 0.5 everywhere; fade 1 runs
            // from 0 at the left, where no cell goes, to 1 at the right, where every cell goes
            // because the noise stays below 1.
            const float threshold =
                (static_cast<float>(x) / lastColumn - 0.5f) * settings.dissolve_fade + 0.5f;
            if (dissolveNoise(x, y, settings.dist_seed) < threshold)
            {
                const size_t i = out.index(x, y);
                out.red[i] = 0.0f;
                out.green[i] = 0.0f;
                out.blue[i] = 0.0f;
            }
        }
    }
}

void swapBands(const Grid& src, DistortionRandom& random, Grid& out, std::vector<int>& order)
{
    constexpr int bandHeight = 8;
    const int bandCount = (src.height + bandHeight - 1) / bandHeight;
    order.resize(static_cast<size_t>(std::max(0, bandCount)));
    std::iota(order.begin(), order.end(), 0);
    random.shuffleInPlace(order);

    // Neighbours in the shuffled list trade places; an odd one out stays put.
    for (size_t p = 0; p + 1 < order.size(); p += 2)
    {
        const int a = order[p];
        const int b = order[p + 1];
        for (int i = 0; i < bandHeight; ++i)
        {
            const int rowA = bandHeight * a + i;
            const int rowB = bandHeight * b + i;
            // A pair with the cut-short last band trades only the rows both have. At height 20,
            // band 2 has rows 16 to 19, so against band 0 only rows 0 to 3 move and rows 4 to 7
            // stay.
            if (rowA >= src.height || rowB >= src.height)
                continue;
            for (int x = 0; x < src.width; ++x)
            {
                copyCell(src, src.index(x, rowB), out, out.index(x, rowA));
                copyCell(src, src.index(x, rowA), out, out.index(x, rowB));
            }
        }
    }
}

void glitch(const Grid& src, const Settings& settings, DistortionRandom& random, Grid& out)
{
    const int bands = std::max(2, roundToInt(settings.glitch_bands));
    // Rounded up, so there are no more bands than asked for: 120 rows in 7 bands give a height of
    // 18, and the last band has 12 rows.
    const int bandHeight = std::max(1, (bands - 1 + src.height) / bands);
    const float corrupt = settings.glitch_corrupt;

    for (int y0 = 0; y0 < src.height; y0 += bandHeight)
    {
        // One draw decides; only a torn band spends a second one, on its offset.
        if (random.randomUnit() >= corrupt)
            continue;

        const float where = random.randomUnit();
        // Reaches at most half the width either way. With where 0.75, corrupt 1 and width 160 the
        // offset is 40 and the split 13, so red reads from x + 53, green from x + 40 and blue from
        // x + 27.
        const int offset = roundToInt((2.0f * where - 1.0f) * corrupt * static_cast<float>(src.width) * 0.5f);
        // Red and blue tear apart around green, which moves the two stereo channels in opposite directions.
        const int split = std::max(1, std::abs(offset) / 3);
        for (int y = y0; y < std::min(y0 + bandHeight, src.height); ++y)
        {
            for (int x = 0; x < src.width; ++x)
            {
                const size_t i = out.index(x, y);
                const auto base = static_cast<std::int64_t>(x) + offset;
                out.red[i] = src.red[src.index(wrap(base + split, src.width), y)];
                out.green[i] = src.green[src.index(wrap(base, src.width), y)];
                out.blue[i] = src.blue[src.index(wrap(base - split, src.width), y)];
            }
        }
    }
}

// Gives each block of ten by ten cells its mean colour. Edge blocks are averaged over the cells
// they have, so at width 25 the last block spans columns 20 to 24.
void reduce(const Grid& src, Grid& out)
{
    constexpr int blockSize = 10;
    for (int by = 0; by < src.height; by += blockSize)
    {
        const int yEnd = std::min(by + blockSize, src.height);
        for (int bx = 0; bx < src.width; bx += blockSize)
        {
            const int xEnd = std::min(bx + blockSize, src.width);
            const auto mean = blockAverage(src, bx, by, xEnd, yEnd);
            const float avgR = mean.red;
            const float avgG = mean.green;
            const float avgB = mean.blue;
            for (int y = by; y < yEnd; ++y)
            {
                for (int x = bx; x < xEnd; ++x)
                {
                    const size_t i = out.index(x, y);
                    out.red[i] = avgR;
                    out.green[i] = avgG;
                    out.blue[i] = avgB;
                }
            }
        }
    }
}
} // namespace

void applyDistortion(const Grid& source, const Settings& settings, Grid& out, GridScratch& scratch)
{
    // Must come before the routines: several write only some of the cells and rely on the rest
    // being here already.
    out = source;
    if (settings.distortion < 1)
        return;

    // Seeded for every distortion, also those that draw nothing, so each call starts from a known state.
    DistortionRandom random(DistortionRandom::seedFor(settings.distortion, settings.dist_seed));
    switch (settings.distortion)
    {
    case 1:
        shuffleBlocks(source, settings, random, out, scratch);
        break;
    case 2:
        shiftBands(source, settings, random, out, scratch.spare);
        break;
    case 3:
        mirror(source, settings, out, scratch.spare);
        break;
    case 4:
        // Takes no generator: its noise comes from the position and dist_seed directly.
        dissolve(source, settings, out);
        break;
    case 5:
        swapBands(source, random, out, scratch.order);
        break;
    case 6:
        glitch(source, settings, random, out);
        break;
    case 7:
        reduce(source, out);
        break;
    default:
        break; // unknown distortions keep the picture as it is
    }
}

Grid applyDistortion(const Grid& source, const Settings& settings)
{
    Grid out;
    GridScratch scratch;
    applyDistortion(source, settings, out, scratch);
    return out;
}
} // namespace ImageEngine
