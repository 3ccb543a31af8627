// Renders the editor's artwork (logo, maker's marks, section letterings) with the embedded typeface, so the
// committed PNGs can be made again exactly: tessarine_artwork OUTPUT_FOLDER.
#include "UiFont.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
const juce::Colour accent(0xffd0623au);

// The outline of a line of text whose glyphs sit `tracking` units further apart than the font sets them.
juce::Path textPath(const juce::String& text, const juce::Font& font, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph(i).moveBy(tracking * static_cast<float>(i), 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path;
}

// Text fitted onto area: letter spacing absorbs the difference in width, up to a tenth of the height either
// way, and a scale the rest. With keepShape, a word too narrow even at the widest spacing keeps its shape and
// starts at the area's left edge instead: stretched, its letters would sit further apart than in other words.
juce::Path fittedText(const juce::String& text, bool bold, juce::Rectangle<float> area,
                      bool keepShape = false)
{
    const auto font = makeUiFont(100.0f, bold ? juce::Font::bold : juce::Font::plain);
    const auto plain = textPath(text, font, 0.0f).getBounds();
    const auto scale = area.getHeight() / plain.getHeight();
    const auto gaps = static_cast<float>(std::max(text.length() - 1, 1));
    const auto wanted = (area.getWidth() / scale - plain.getWidth()) / gaps;
    constexpr float widest = 10.0f;
    auto path = textPath(text, font, juce::jlimit(-8.0f, widest, wanted));
    if (keepShape && wanted > widest)
        path.applyTransform(path.getTransformToScaleToFit(area, true, juce::Justification::centredLeft));
    else
        path.applyTransform(path.getTransformToScaleToFit(area, false));
    return path;
}

bool save(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out) && out.getStatus().wasOk();
}

juce::Image canvas(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

// A 3 x 3 tessellation of squares whose opacity falls away from one corner: the product's mark.
void drawTiles(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto cell = area.getWidth() / 3.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const auto alpha = 1.0f - 0.22f * static_cast<float>(row + column);
            g.setColour(colour.withAlpha(alpha));
            g.fillRoundedRectangle(area.getX() + cell * static_cast<float>(column) + cell * 0.08f,
                                   area.getY() + cell * static_cast<float>(row) + cell * 0.08f, cell * 0.84f,
                                   cell * 0.84f, cell * 0.12f);
        }
}

juce::Image logo()
{
    auto image = canvas(900, 141);
    juce::Graphics g(image);
    drawTiles(g, {8.0f, 8.0f, 125.0f, 125.0f}, accent);
    g.setColour(accent);
    g.fillPath(fittedText("TESSARINE", true, {168.0f, 26.0f, 724.0f, 89.0f}));
    return image;
}

juce::Image brondaleWide()
{
    auto image = canvas(720, 110);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.fillPath(fittedText("BRONDALE", true, {6.0f, 24.0f, 420.0f, 62.0f}));
    g.fillPath(fittedText("STUDIOS", false, {452.0f, 24.0f, 262.0f, 62.0f}));
    return image;
}

juce::Image brondaleStacked()
{
    auto image = canvas(400, 258);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.drawEllipse(160.0f, 6.0f, 80.0f, 80.0f, 7.0f);
    g.fillPath(fittedText("B", true, {183.0f, 24.0f, 34.0f, 44.0f}));
    g.fillPath(fittedText("BRONDALE", true, {10.0f, 112.0f, 380.0f, 68.0f}));
    g.fillPath(fittedText("STUDIOS", false, {80.0f, 206.0f, 240.0f, 44.0f}));
    return image;
}

juce::Image lettering(const juce::String& title, int width)
{
    auto image = canvas(width, 44);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.fillPath(fittedText(title, true, {0.0f, 0.0f, static_cast<float>(width), 44.0f}, true));
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tessarine_artwork OUTPUT_FOLDER" << std::endl;
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.isDirectory())
    {
        std::cerr << "tessarine_artwork: no such folder " << folder.getFullPathName() << std::endl;
        return 1;
    }

    const std::vector<std::pair<juce::String, juce::Image>> images = {
        {"tessarine_logo", logo()},
        {"brondale_wide", brondaleWide()},
        {"brondale_stacked", brondaleStacked()},
        {"delay", lettering("DELAY", 202)},
        {"distortion", lettering("DISTORTION", 329)},
        {"eq3", lettering("EQ3", 124)},
        {"image", lettering("IMAGE", 192)},
        {"modes", lettering("MODES", 212)},
        {"reverb", lettering("REVERB", 243)},
        {"visualizer", lettering("VISUALIZER", 321)},
    };
    for (const auto& [name, image] : images)
    {
        const auto file = folder.getChildFile(name + ".png");
        if (!save(image, file))
        {
            std::cerr << "tessarine_artwork: couldn't write " << file.getFullPathName() << std::endl;
            return 1;
        }
        std::cout << file.getFullPathName() << std::endl;
    }
    return 0;
}
