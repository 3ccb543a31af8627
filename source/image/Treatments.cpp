/*
 * Restyles a grid of colour cells into an output grid of the same size. The public function copies
 * the source into the output, then uses the numeric treatment code to pick one helper, which reads
 * the source and overwrites the output's cells. The helpers never size the output themselves, so
 * the copy has to come first. Source and output must be separate grids, because some looks read
 * source cells at other positions after output cells have been written.
 */
#include "Treatments.h"

#include "ImageMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageEngine
{
namespace
{
using ImageMath::blockAverage;
using ImageMath::clamp01;
using ImageMath::luminance;
using ImageMath::roundToInt;

float luminanceAt(const Grid& g, size_t i) noexcept
{
    return luminance(g.red[i], g.green[i], g.blue[i]);
}

void writeGrey(Grid& g, size_t i, float v) noexcept
{
    g.red[i] = v;
    g.green[i] = v;
    g.blue[i] = v;
}

void gray(const Grid& src, const Settings& settings, Grid& out)
{
    // Brightness is a percentage of half the range: 100 adds 0.5, -100 takes 0.5 away.
    const float offset = (settings.gray_bright / 100.0f) * 0.5f;
    // Cutting contrast bottoms out at flat grey; boosting goes up to five times.
    const float contrast = settings.gray_contrast < 0.0f ? 1.0f + settings.gray_contrast * 0.01f
                                                         : 1.0f + settings.gray_contrast * 0.04f;
    const size_t cells = src.red.size();
    // Contrast pivots about mid grey and the offset is added afterwards, so contrast does not
    // scale it. With a factor of 2, a luminance of 0.6 becomes 0.1 * 2 + 0.5 = 0.7 before the
    // offset and the clamp.
    for (size_t i = 0; i < cells; ++i)
        writeGrey(out, i, clamp01(((luminanceAt(src, i) - 0.5f) * contrast + 0.5f) + offset));
}

// Position in the 8 x 8 Bayer matrix: the bits of (x ^ y) and y interleaved in reverse order.
int bayerIndex(int x, int y) noexcept
{
    // Keeping three bits repeats the pattern every 8 cells. The lowest bits weigh the most, so
    // neighbours get values far apart: (0, 0) gives 0, (1, 0) gives 16, (1, 1) gives 32 and (0, 1)
    // gives 48. Within one tile each value from 0 to 63 occurs once.
    const int a = (x ^ y) & 7;
    const int c = y & 7;
    return 32 * (c & 1) + 16 * (a & 1) + 8 * ((c >> 1) & 1) + 4 * ((a >> 1) & 1) + 2 * ((c >> 2) & 1) +
           ((a >> 2) & 1);
}

void dither(const Grid& src, const Settings& settings, Grid& out)
{
    const float base = settings.dither_threshold / 255.0f;
    for (int y = 0; y < src.height; ++y)
    {
        for (int x = 0; x < src.width; ++x)
        {
            const auto n = static_cast<float>(bayerIndex(x, y));
            // The factor is 1/64, so the matrix term runs from about -0.49 to +0.49 around the
            // base. A spread of 0 removes it and leaves one plain cut for the whole picture.
            const float threshold = ((n + 0.5f) * 0.015625f - 0.5f) * settings.dither_spread + base;
            const size_t i = src.index(x, y);
            writeGrey(out, i, luminanceAt(src, i) <= threshold ? 0.0f : 1.0f);
        }
    }
}

void halftone(const Grid& src, const Settings& settings, Grid& out)
{
    constexpr auto degreesToRadians = static_cast<float>(3.14159265358979323846 / 180.0);
    // The lower limit of 2 also keeps the divisions by size below away from zero.
    const float size = std::max(std::round(settings.half_dot), 2.0f);
    const float angle = settings.half_angle * degreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);

    for (int y = 0; y < src.height; ++y)
    {
        for (int x = 0; x < src.width; ++x)
        {
            const auto fx = static_cast<float>(x);
            const auto fy = static_cast<float>(y);
            // Turns the cell into the rotated lattice's axes, then snaps to the centre of its
            // lattice square. With size 8, u = 13 lies in square 1, whose centre is (1 + 0.5) * 8
            // = 12.
            const float u = fx * c + fy * s;
            const float v = fy * c - fx * s;
            const float cu = (std::floor(u / size) + 0.5f) * size;
            const float cv = (std::floor(v / size) + 0.5f) * size;

            // Each lattice cell takes its colour from the grid cell under its centre.
            const int row = std::clamp(roundToInt(cv * c + cu * s), 0, src.height - 1);
            // Row and column undo the rotation for the centre. A square on the border can have its
            // centre outside the grid, hence the clamps.
            const int column = std::clamp(roundToInt(cu * c - cv * s), 0, src.width - 1);
            const size_t sample = src.index(column, row);

            // The square root makes the dot's area, not its radius, proportional to luminance. At
            // full white the radius is 0.72 of the size, just over the half diagonal of 0.707, so
            // the dots close up completely; at black it is 0 and the strict comparison below draws
            // nothing.
            const float radius = std::sqrt(luminanceAt(src, sample)) * size * 0.72f;
            const float distance = std::hypot(u - cu, v - cv);
            const size_t i = src.index(x, y);
            if (radius > distance)
            {
                out.red[i] = src.red[sample];
                out.green[i] = src.green[sample];
                out.blue[i] = src.blue[sample];
            }
            else
            {
                writeGrey(out, i, 0.0f);
            }
        }
    }
}

// fx and fy are the distances from the character cell's centre, in cell widths.
bool glyphCovers(int level, float fx, float fy)
{
    // Brighter levels get denser shapes: a dot, a dash, a plus and a square. Level 0 falls to the
    // default and stays empty.
    switch (level)
    {
    case 1:
        return std::hypot(fx, fy) < 0.15f;
    case 2:
        return fy < 0.1f && fx < 0.35f;
    case 3:
        return (fx < 0.1f && fy < 0.35f) || (fy < 0.1f && fx < 0.35f);
    case 4:
        return fx < 0.4f && fy < 0.4f;
    default:
        return false;
    }
}

void ascii(const Grid& src, const Settings& settings, Grid& out)
{
    // A block size of 0 would keep the block loops from advancing, so 2 is the smallest.
    const int k = std::max(2, roundToInt(settings.ascii_size));
    const auto fk = static_cast<float>(k);

    for (int by = 0; by < src.height; by += k)
    {
        const int yEnd = std::min(by + k, src.height);
        for (int bx = 0; bx < src.width; bx += k)
        {
            const int xEnd = std::min(bx + k, src.width);

            const auto mean = blockAverage(src, bx, by, xEnd, yEnd);
            const float avgR = mean.red;
            const float avgG = mean.green;
            const float avgB = mean.blue;

            float level = luminance(avgR, avgG, avgB);
            // Inverting changes only which glyph is chosen; the ink still comes from the block's
            // own average.
            if (settings.ascii_invert)
                level = 1.0f - level;
            // Five equal bands of 0.2: a level of 0.5 gives glyph 2. A level of 1.0 would give 5,
            // which the limit brings back to 4.
            const int glyph = std::min(4, static_cast<int>(level * 5.0f));

            // Glyphs show the block's hue at full strength; the floor keeps near-black blocks finite.
            const float norm = std::max(std::max(avgR, avgG), std::max(avgB, 0.05f));
            // An average of (0.4, 0.2, 0.1) becomes ink (1, 0.5, 0.25). One of 0.02 in each
            // channel is divided by the floor of 0.05 and reaches only 0.4.
            const float inkR = avgR / norm;
            const float inkG = avgG / norm;
            const float inkB = avgB / norm;

            for (int y = by; y < yEnd; ++y)
            {
                // Edge blocks are cut, not squeezed: positions are always measured against the full k.
                const float fy = std::fabs((static_cast<float>(y - by) + 0.5f) / fk - 0.5f);
                for (int x = bx; x < xEnd; ++x)
                {
                    // With k = 10 the outermost cells lie 0.45 from the centre, beyond the square
                    // glyph's 0.4, so even the densest blocks keep a dark rim.
                    const float fx = std::fabs((static_cast<float>(x - bx) + 0.5f) / fk - 0.5f);
                    const size_t i = src.index(x, y);
                    if (glyphCovers(glyph, fx, fy))
                    {
                        out.red[i] = inkR;
                        out.green[i] = inkG;
                        out.blue[i] = inkB;
                    }
                    else
                    {
                        writeGrey(out, i, 0.0f);
                    }
                }
            }
        }
    }
}

void posterise(const Grid& src, const Settings& settings, Grid& out)
{
    // N levels have N - 1 steps between them, and at least two levels keep the divisor from being
    // 0. With 4 levels, 0.4 becomes round(1.2) / 3 = 0.33.
    const auto steps = static_cast<float>(std::max(2, roundToInt(settings.poster_levels)) - 1);
    auto quantise = [steps](const std::vector<float>& from, std::vector<float>& to)
    {
        for (size_t i = 0; i < from.size(); ++i)
            to[i] = std::round(steps * from[i]) / steps;
    };
    quantise(src.red, out.red);
    quantise(src.green, out.green);
    quantise(src.blue, out.blue);
}

// Works in three passes: luminance, a 3 x 3 box blur that calms single-cell noise, and a Sobel
// gradient on the blurred values. The caller lends the blur buffer so that its storage can be
// reused between calls.
void edges(const Grid& src, const Settings& settings, Grid& out, std::vector<float>& blurred)
{
    const int w = src.width;
    const int h = src.height;
    auto clampX = [w](int x) { return std::clamp(x, 0, w - 1); };
    auto clampY = [h](int y) { return std::clamp(y, 0, h - 1); };

    // Every plane of out is overwritten at the end, so its red plane can hold the luminance meanwhile.
    std::vector<float>& lum = out.red;
    for (size_t i = 0; i < lum.size(); ++i)
        lum[i] = luminanceAt(src, i);

    blurred.assign(lum.size(), 0.0f);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            float sum = 0.0f;
            // Clamped coordinates repeat the border cells, so there are nine samples even in a
            // corner and the divisor can stay fixed.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += lum[src.index(clampX(x + dx), clampY(y + dy))];
            blurred[src.index(x, y)] = sum / 9.0f;
        }
    }

    const float gain = (2.0f * settings.edge_strength) / 50.0f;
    for (int y = 0; y < h; ++y)
    {
        const int up = clampY(y - 1);
        const int down = clampY(y + 1);
        for (int x = 0; x < w; ++x)
        {
            const int left = clampX(x - 1);
            const int right = clampX(x + 1);
            auto t = [&](int cx, int cy) { return blurred[src.index(cx, cy)]; };
            // Right minus left and bottom minus top, with the middle row or column counted twice;
            // flat areas give 0. If the blurred luminance rises by 0.1 per column, gx is 4 * 0.2 =
            // 0.8. The gain of 2 at strength 50 makes that 1.6, which the clamp cuts to 1.
            const float gx = -t(left, up) - 2.0f * t(left, y) - t(left, down) + t(right, up) +
                             2.0f * t(right, y) + t(right, down);
            const float gy = -t(left, up) - 2.0f * t(x, up) - t(right, up) + t(left, down) +
                             2.0f * t(x, down) + t(right, down);
            float e = clamp01(std::sqrt(gx * gx + gy * gy) * gain);
            if (settings.edge_invert)
                e = 1.0f - e;
            // This overwrites the borrowed red plane, which is fine by now because the gradient
            // reads only the blurred copy.
            writeGrey(out, src.index(x, y), e);
        }
    }
}
} // namespace

void applyTreatment(const Grid& source, const Settings& settings, Grid& out, GridScratch& scratch)
{
    out = source;
    // The codes follow the order of the Treatment enum, so reordering that enum means changing
    // these cases too.
    switch (settings.treatment)
    {
    case 1:
        gray(source, settings, out);
        break;
    case 2:
        dither(source, settings, out);
        break;
    case 3:
        halftone(source, settings, out);
        break;
    case 4:
        ascii(source, settings, out);
        break;
    case 5:
        posterise(source, settings, out);
        break;
    case 6:
        edges(source, settings, out, scratch.values);
        break;
    default:
        break; // "Raw" and unknown styles keep the picture as it is
    }
}

// Convenience form that allocates a new grid and scratch on each call; the other overload lets a
// caller keep both.
Grid applyTreatment(const Grid& source, const Settings& settings)
{
    Grid out;
    GridScratch scratch;
    applyTreatment(source, settings, out, scratch);
    return out;
}
} // namespace ImageEngine
