/*
 * Converts between pictures, the fixed-size colour grid and the two planes of gains. A picture is
 * scaled into a small RGB image and read out cell by cell as fractions of 255; the way back rounds
 * those fractions to bytes. The mask step mixes the colours into left and right and also changes
 * the memory order from rows to columns.
 */
#include "GridConversion.h"

#include <algorithm>
#include <cmath>

namespace ImageEngine
{
Grid makeGrid(const juce::Image& picture)
{
    auto grid = Grid::blank(gridWidth, gridHeight);
    if (picture.isNull())
        return grid;

    juce::Image small(juce::Image::RGB, gridWidth, gridHeight, true);
    {
        // The inner scope ends the drawing context before the pixels are read, so any pending
        // drawing is finished.
        juce::Graphics g(small);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(picture, 0, 0, gridWidth, gridHeight, 0, 0, picture.getWidth(), picture.getHeight());
    }

    const juce::Image::BitmapData pixels(small, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < gridHeight; ++y)
    {
        for (int x = 0; x < gridWidth; ++x)
        {
            const auto colour = pixels.getPixelColour(x, y);
            const auto i = grid.index(x, y);
            grid.red[i] = static_cast<float>(colour.getRed()) / 255.0f;
            grid.green[i] = static_cast<float>(colour.getGreen()) / 255.0f;
            grid.blue[i] = static_cast<float>(colour.getBlue()) / 255.0f;
        }
    }
    return grid;
}

juce::Image makeCellsImage(const Grid& grid)
{
    // Rounding to nearest matters: truncation could turn a byte that came back as 127.99999 into
    // 127. Clamping first keeps values outside 0 to 1 from wrapping.
    const auto toByte = [](float v)
    { return static_cast<juce::uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // An empty grid still gives a valid image, one black pixel.
    juce::Image image(juce::Image::RGB, std::max(1, grid.width), std::max(1, grid.height), true);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
        {
            const auto i = grid.index(x, y);
            pixels.setPixelColour(
                x, y, juce::Colour(toByte(grid.red[i]), toByte(grid.green[i]), toByte(grid.blue[i])));
        }
    return image;
}

void makeMask(const Grid& grid, Mask& mask)
{
    mask.columns = grid.width;
    mask.rows = grid.height;
    const auto n = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    mask.left.assign(n, 0.0f);
    mask.right.assign(n, 0.0f);

    for (int y = 0; y < grid.height; ++y)
    {
        for (int x = 0; x < grid.width; ++x)
        {
            const auto s = grid.index(x, y);
            // Each column is contiguous, bottom cell first: with height 120, the top cell of
            // column 2 lands at 2 * 120 + 119 = 359.
            const auto d = static_cast<size_t>(x) * static_cast<size_t>(grid.height) +
                           static_cast<size_t>(grid.height - 1 - y);
            // Halving keeps the sum of two full colours at 1: white gives 1 on both sides, pure
            // green 0.5 on both, pure red 0.5 on the left only.
            const float redPart = 0.5f * grid.red[s];
            const float greenPart = 0.5f * grid.green[s];
            const float bluePart = 0.5f * grid.blue[s];
            mask.left[d] = juce::jlimit(0.0f, 1.0f, redPart + greenPart);
            mask.right[d] = juce::jlimit(0.0f, 1.0f, bluePart + greenPart);
        }
    }
}

Mask makeMask(const Grid& grid)
{
    Mask mask;
    makeMask(grid, mask);
    return mask;
}
} // namespace ImageEngine
