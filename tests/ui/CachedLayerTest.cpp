// A cached layer looks like the drawing it stands for, at any scale and position, and redraws only when its
// size, its scale or its owner says so.
#include "ui/CachedLayer.h"
#include "ui/UiFont.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Anti-aliased shapes, a gradient and text over a lit background: what panels and knobs draw.
void drawSample(juce::Graphics& g)
{
    g.setGradientFill(
        juce::ColourGradient::vertical(juce::Colour(0xff30343cu), 0.0f, juce::Colour(0xff181a1eu), 60.0f));
    g.fillRoundedRectangle(10.5f, 8.25f, 130.0f, 60.0f, 9.0f);
    g.setColour(juce::Colour(0x80ffffffu));
    g.drawEllipse(40.3f, 20.7f, 30.0f, 30.0f, 1.2f);
    g.setColour(juce::Colour(0xffe0e4ecu));
    g.setFont(makeUiFont(11.0f));
    g.drawText("EQ3 +12", juce::Rectangle<float>(20.0f, 40.0f, 100.0f, 14.0f), juce::Justification::left,
               false);
}

// The largest difference in any channel of any pixel, and the mean difference over all channels.
std::pair<int, double> differences(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            for (const auto d :
                 {p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue()})
            {
                largest = std::max(largest, std::abs(d));
                sum += std::abs(d);
            }
        }
    return {largest, sum / (3.0 * a.getWidth() * a.getHeight())};
}

juce::Image render(float scale, juce::Point<float> offset, CachedLayer* layer,
                   const juce::RectangleList<int>& clip = juce::Rectangle<int>(0, 0, 200, 100))
{
    juce::Image canvas(juce::Image::RGB, juce::roundToInt(200 * scale), juce::roundToInt(100 * scale), true);
    juce::Graphics g(canvas);
    g.addTransform(juce::AffineTransform::translation(offset).scaled(scale));
    g.fillAll(juce::Colour(0xff22252bu));
    g.reduceClipRegion(clip);
    if (layer != nullptr)
        layer->draw(g, {0, 0, 160, 80}, drawSample);
    else
        drawSample(g);
    return canvas;
}
} // namespace

TEST(CachedLayerTest, LooksLikeTheDrawingAtEveryScaleAndPosition)
{
    // What a window repaints when a few scattered things move: the copy must fill each strip and nothing
    // else.
    juce::RectangleList<int> strips;
    for (const auto& r : {juce::Rectangle<int>(12, 3, 9, 70), juce::Rectangle<int>(60, 30, 90, 7),
                          juce::Rectangle<int>(100, 60, 40, 35)})
        strips.add(r);
    const juce::RectangleList<int> everything(juce::Rectangle<int>(0, 0, 200, 100));
    struct Case
    {
        float scale;
        juce::Point<float> offset;
        int largest; // difference in any channel of any pixel
        const juce::RectangleList<int>& clip;
    };
    // Compositing a layer rounds premultiplied edges once more than drawing straight onto the canvas. Off the
    // pixel grid (0.75 x (10, 6) starts at 7.5, 4.5) the copy is interpolated into place: edges soften a
    // little, but nothing moves.
    for (const auto& c : {Case{1.0f, {0.0f, 0.0f}, 3, everything}, Case{2.0f, {3.0f, 5.0f}, 3, everything},
                          Case{1.5f, {14.0f, 98.0f}, 3, everything},
                          Case{0.75f, {10.0f, 6.0f}, 100, everything}, Case{1.0f, {0.0f, 0.0f}, 3, strips},
                          Case{2.0f, {3.0f, 5.0f}, 3, strips}, Case{1.5f, {14.0f, 98.0f}, 3, strips}})
    {
        // As the editor's background is kept: copied in bands where it can be.
        CachedLayer layer(false, true);
        const auto direct = render(c.scale, c.offset, nullptr, c.clip);
        const auto cached = render(c.scale, c.offset, &layer, c.clip);
        const auto [largest, mean] = differences(direct, cached);
        EXPECT_LE(largest, c.largest) << "scale " << c.scale;
        EXPECT_LE(mean, 1.0) << "scale " << c.scale;
        EXPECT_EQ(layer.getRenderCount(), 1);
    }
}

TEST(CachedLayerTest, RedrawsOnlyForANewSizeScaleOrWhenInvalidated)
{
    CachedLayer layer;
    int paints = 0;
    const auto draw = [&](float scale, juce::Rectangle<int> area)
    {
        juce::Image canvas(juce::Image::ARGB, 400, 300, true);
        juce::Graphics g(canvas);
        g.addTransform(juce::AffineTransform::scale(scale));
        layer.draw(g, area, [&](juce::Graphics&) { ++paints; });
    };
    draw(1.0f, {0, 0, 100, 50});
    draw(1.0f, {0, 0, 100, 50});
    EXPECT_EQ(paints, 1);
    draw(2.0f, {0, 0, 100, 50});
    EXPECT_EQ(paints, 2);
    draw(2.0f, {0, 0, 120, 50});
    EXPECT_EQ(paints, 3);
    layer.invalidate();
    draw(2.0f, {0, 0, 120, 50});
    EXPECT_EQ(paints, 4);
    draw(2.0f, {0, 0, 0, 50}); // nothing to draw
    EXPECT_EQ(paints, 4);
    EXPECT_EQ(layer.getRenderCount(), 4);
}
