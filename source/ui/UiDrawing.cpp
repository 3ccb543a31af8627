/*
 * Paints panel backgrounds, section headers and images at whole physical pixels. A header draws
 * its background first, then its title as a picture or, failing that, as text. Pictures end up in
 * drawImageCrisp, which asks UiResources for a copy of the exact pixel size; on a cache miss
 * UiResources may call back into downsampleAreaAverage here. The functions keep no state of their
 * own, since decoded and resampled images live in UiResources.
 */
#include "UiDrawing.h"

#include "Palette.h"
#include "UiFont.h"
#include "UiResources.h"

#include <cmath>
#include <vector>

juce::String levelLabel(int level, bool withPlus)
{
    // The sign is written separately, so only the digits of -level follow it: -3 gives a minus and
    // 3. Zero never gets a plus.
    if (level < 0)
        return juce::String::fromUTF8("\xe2\x88\x92") + juce::String(-level);
    return (withPlus && level > 0 ? "+" : "") + juce::String(level);
}

void drawPanelBackground(juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setGradientFill(juce::ColourGradient::vertical(Palette::panel.brighter(0.12f), r.getY(),
                                                     Palette::panel.darker(0.12f), r.getBottom()));
    g.fillRoundedRectangle(r, 10.0f);

    // A one-unit stroke is centred on its path, so insetting by half a unit keeps it inside r. The
    // clamps stop a panel under one unit wide or high from giving a negative size.
    const juce::Rectangle<float> edge(r.getX() + 0.5f, r.getY() + 0.5f, std::max(r.getWidth() - 1.0f, 0.0f),
                                      std::max(r.getHeight() - 1.0f, 0.0f));
    // The highlight fades out over the top 40 units; below that the edge keeps the outline colour.
    g.setGradientFill(juce::ColourGradient::vertical(Palette::withAlphaByte(Palette::white, 0x1a), r.getY(),
                                                     Palette::withAlphaByte(Palette::outline, 0xcc),
                                                     r.getY() + 40.0f));
    g.drawRoundedRectangle(edge, 10.0f, 1.0f);
}

// The reference points into the picture map, whose entries are never erased, so it holds as long
// as the UiResources instance does.
const juce::Image& getSectionTitleImage(const juce::String& title)
{
    return UiResources::getInstance()->sectionTitle(title);
}

void drawSectionHeader(juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                       juce::Point<float> origin)
{
    drawPanelBackground(g, bounds);
    g.setColour(Palette::text);

    if (const auto& image = getSectionTitleImage(title); image.isValid())
    {
        // The lettering is always 12 units high and its width follows: a 240 x 48 image becomes 60
        // x 12.
        const auto w = static_cast<float>(image.getWidth()) * 12.0f / static_cast<float>(image.getHeight());
        // drawImageCrisp changes the opacity and resampling quality, which this restores for the
        // caller.
        juce::Graphics::ScopedSaveState state(g);
        drawImageCrisp(g, image, {bounds.getX() + 18.0f, bounds.getY() + 14.0f, w, 12.0f}, 1.0f, origin);
        return;
    }

    const auto font = makeUiFont(12.0f, juce::Font::bold);
    // This box is centred 20 units below the top, the same middle line as the lettering.
    const juce::Rectangle<float> area(bounds.getX() + 18.0f, bounds.getY() + 10.0f,
                                      bounds.getRight() - 12.0f - (bounds.getX() + 18.0f), 20.0f);
    auto text = title;
    // The first pass swaps the last letter for an ellipsis; later ones drop the letter before it,
    // so EFFECTS shrinks to EFFECT… and then EFFEC…. Below five characters it stops, even if the
    // text is still too wide.
    while (text.length() >= 5 && uiTextWidth(font, text) > area.getWidth())
    {
        if (text.endsWith(juce::String::fromUTF8("\xe2\x80\xa6")))
            text = text.dropLastCharacters(1);
        text = text.dropLastCharacters(1) + juce::String::fromUTF8("\xe2\x80\xa6");
    }
    g.setFont(font);
    g.drawText(text, area, juce::Justification::centredLeft, false);
}

// Works in two passes, columns first into rows and then lines, which costs far less than averaging
// a full box for each output pixel.
juce::Image downsampleAreaAverage(const juce::Image& source, int width, int height)
{
    const auto sw = source.getWidth();
    const auto sh = source.getHeight();
    // A size of zero or less still gives a valid, transparent image at least one pixel each way.
    juce::Image result(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), true);
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return result;

    // The loops below read four bytes per pixel, so other formats must be converted first.
    const auto argb = source.convertedToFormat(juce::Image::ARGB);
    const juce::Image::BitmapData in(argb, juce::Image::BitmapData::readOnly);

    // Channels are read as the four stored bytes, so premultiplied data stays premultiplied.
    std::vector<float> rows(static_cast<size_t>(width) * static_cast<size_t>(sh) * 4, 0.0f);
    const auto gx = static_cast<double>(sw) / width;
    for (int y = 0; y < sh; ++y)
    {
        const auto* line = in.getLinePointer(y);
        for (int j = 0; j < width; ++j)
        {
            const auto start = j * gx;
            const auto end = (j + 1) * gx;
            auto* out =
                &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(j)) * 4];
            for (auto k = static_cast<int>(std::floor(start)); k < sw && k < end; ++k)
            {
                // The weight is the share of the output column that source pixel k covers.
                // Reducing 5 pixels to 2 makes gx 2.5, so column 0 takes pixels 0 and 1 at 0.4
                // each and pixel 2 at 0.2, adding up to 1.
                const auto weight =
                    static_cast<float>((std::min(k + 1.0, end) - std::max<double>(k, start)) / gx);
                const auto* px = line + k * in.pixelStride;
                for (int c = 0; c < 4; ++c)
                    out[c] += static_cast<float>(px[c]) * weight;
            }
        }
    }

    const juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    const auto gy = static_cast<double>(sh) / height;
    for (int i = 0; i < height; ++i)
    {
        const auto start = i * gy;
        const auto end = (i + 1) * gy;
        auto* line = out.getLinePointer(i);
        for (int j = 0; j < width; ++j)
        {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (auto k = static_cast<int>(std::floor(start)); k < sh && k < end; ++k)
            {
                const auto weight =
                    static_cast<float>((std::min(k + 1.0, end) - std::max<double>(k, start)) / gy);
                const auto* src =
                    &rows[(static_cast<size_t>(k) * static_cast<size_t>(width) + static_cast<size_t>(j)) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += src[c] * weight;
            }
            auto* px = line + j * out.pixelStride;
            // Rounding happens only here, so the two passes don't add up rounding errors; the
            // limit keeps the cast in range.
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<juce::uint8>(juce::jlimit(0.0f, 255.0f, std::nearbyint(sum[c])));
        }
    }
    return result;
}

void drawImageCrisp(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest, float opacity,
                    juce::Point<float> origin)
{
    if (image.isNull() || dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f)
        return;

    // The lower bound also keeps the divisions by s below from reaching zero.
    const auto s = std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    const auto pw = std::max(static_cast<int>(std::nearbyint(dest.getWidth() * s)), 1);
    const auto ph = std::max(static_cast<int>(std::nearbyint(dest.getHeight() * s)), 1);

    const auto& scaled = UiResources::getInstance()->scaled(image, pw, ph);

    // Snapping is done in the parent's coordinates. With s 1.5, origin 11 and dest 18, 43.5 rounds
    // to pixel 44, giving a local x of about 18.33.
    const auto ox = std::round((origin.x + dest.getX()) * s) / s - origin.x;
    const auto oy = std::round((origin.y + dest.getY()) * s) / s - origin.y;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(opacity);
    g.drawImage(scaled, {ox, oy, static_cast<float>(pw) / s, static_cast<float>(ph) / s});
}

void drawImageFitted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity,
                     juce::Point<float> origin)
{
    if (image.isNull() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const auto iw = static_cast<float>(image.getWidth());
    const auto ih = static_cast<float>(image.getHeight());
    // The smaller ratio wins, so a 200 x 100 image in a 50 x 50 area is drawn 50 x 25. Small
    // images are enlarged too.
    const auto scale = std::min(area.getWidth() / iw, area.getHeight() / ih);
    const auto dest = juce::Rectangle<float>(iw * scale, ih * scale).withCentre(area.getCentre());
    drawImageCrisp(g, image, dest, opacity, origin);
}

size_t scaledImageCacheSize()
{
    return UiResources::getInstance()->scaledCount();
}
