/*
 * Checks how a picture becomes a 160 by 120 grid and how that grid becomes a left and right mask.
 * Small pictures made with JUCE go through makeGrid to cover null, single-pixel, transparent and
 * very wide input. Hand-filled grids go straight to makeMask, so its channel mixing and row order
 * are tested apart from picture scaling.
 */
#include "image/GridConversion.h"

#include <gtest/gtest.h>

namespace
{
juce::Image filled(int w, int h, juce::Colour colour, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image(format, w, h, true);
    juce::Graphics g(image);
    g.fillAll(colour);
    return image;
}

TEST(GridConversionTest, NullPictureGivesZeros)
{
    const auto grid = ImageEngine::makeGrid(juce::Image());
    EXPECT_EQ(grid.width, 160);
    EXPECT_EQ(grid.height, 120);
    ASSERT_EQ(grid.red.size(), 19200u);
    for (size_t i = 0; i < grid.red.size(); ++i)
        ASSERT_EQ(grid.red[i] + grid.green[i] + grid.blue[i], 0.0f);
}

TEST(GridConversionTest, OnePixelFillsTheRasterAndTransparencyIsBlack)
{
    const auto single = ImageEngine::makeGrid(filled(1, 1, juce::Colour(200, 100, 50)));
    // A stride of 997 spot-checks 20 of the 19200 cells, spread over different rows and columns.
    for (size_t i = 0; i < single.red.size(); i += 997)
    {
        EXPECT_FLOAT_EQ(single.red[i], 200.0f / 255.0f);
        EXPECT_FLOAT_EQ(single.green[i], 100.0f / 255.0f);
        EXPECT_FLOAT_EQ(single.blue[i], 50.0f / 255.0f);
    }
    const auto clear = ImageEngine::makeGrid(juce::Image(juce::Image::ARGB, 30, 30, true));
    const auto mask = ImageEngine::makeMask(clear);
    for (size_t i = 0; i < clear.red.size(); ++i)
        ASSERT_EQ(clear.red[i] + clear.green[i] + clear.blue[i] + mask.left[i] + mask.right[i], 0.0f);
}

TEST(GridConversionTest, WideStripIsStretchedNotLetterboxed)
{
    // The strip is 10:1 and the raster 4:3, so fitting it with its proportions kept would leave
    // black bands at rows 0 and 119.
    auto strip = filled(1000, 100, juce::Colours::black, juce::Image::RGB);
    {
        juce::Graphics g(strip);
        g.setColour(juce::Colours::white);
        g.fillRect(500, 0, 500, 100);
    }
    const auto grid = ImageEngine::makeGrid(strip);
    // Top and bottom rows are picture, not borders; the right half is white.
    EXPECT_GT(grid.red[grid.index(150, 0)], 0.99f);
    EXPECT_GT(grid.red[grid.index(150, 119)], 0.99f);
    EXPECT_LT(grid.red[grid.index(10, 60)], 0.01f);
}

TEST(GridConversionTest, MaskMixesChannelsAndFlipsRows)
{
    struct Case
    {
        float r, g, b, left, right;
    };
    // Left is (r + g) / 2 and right is (g + b) / 2, clamped after mixing. In the last row left is
    // 2.5 / 2 = 1.25, cut to 1; clamping red first would give 0.75.
    const Case cases[] = {{1, 0, 0, 0.5f, 0.0f},
                          {0, 0, 1, 0.0f, 0.5f},
                          {0, 1, 0, 0.5f, 0.5f},
                          {1, 1, 1, 1.0f, 1.0f},
                          {2, 0.5f, -1, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        auto grid = ImageEngine::Grid::blank(160, 120);
        std::fill(grid.red.begin(), grid.red.end(), c.r);
        std::fill(grid.green.begin(), grid.green.end(), c.g);
        std::fill(grid.blue.begin(), grid.blue.end(), c.b);
        const auto mask = ImageEngine::makeMask(grid);
        EXPECT_FLOAT_EQ(mask.left[777], c.left);
        EXPECT_FLOAT_EQ(mask.right[777], c.right);
    }

    auto marked = ImageEngine::Grid::blank(160, 120);
    marked.red[marked.index(0, 0)] = 1.0f;     // top-left
    marked.green[marked.index(0, 119)] = 1.0f; // bottom-left
    marked.blue[marked.index(159, 0)] = 1.0f;  // top-right
    const auto mask = ImageEngine::makeMask(marked);
    EXPECT_EQ(mask.columns, 160);
    EXPECT_EQ(mask.rows, 120);
    EXPECT_FLOAT_EQ(mask.at(mask.left, 0, 119), 0.5f);
    EXPECT_FLOAT_EQ(mask.at(mask.right, 0, 0), 0.5f);
    // Index 19199 is 119 * 160 + 159, the last column of the last mask row, which is where the
    // flip puts the top-right cell.
    EXPECT_FLOAT_EQ(mask.right[19199], 0.5f);
    EXPECT_FLOAT_EQ(mask.at(mask.left, 0, 0), 0.5f);
}
} // namespace
