#include "ImagePanelTestSupport.h"
#include "ui/Palette.h"

#include <random>

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// How far a pixel is from every blend of the backing and the text colour: 0 when it is one of them.
int offTheBlend(juce::Colour pixel, juce::Colour backing, juce::Colour text)
{
    int best = 255 * 3;
    for (int step = 0; step <= 64; ++step)
    {
        const auto blend = backing.interpolatedWith(text, static_cast<float>(step) / 64.0f);
        best = std::min(best, std::abs(pixel.getRed() - blend.getRed()) +
                                  std::abs(pixel.getGreen() - blend.getGreen()) +
                                  std::abs(pixel.getBlue() - blend.getBlue()));
    }
    return best;
}

// A message over white, black and noise pictures sits on an opaque backing of its own: no picture shows
// through around or between its letters, and its colour against that backing is at least 4.5:1.
TEST_F(ImagePanelTest, MessagesReadOverAnyPicture)
{
    std::mt19937 random(5);
    const std::pair<const char*, juce::MemoryBlock> pictures[]{
        {"white",
         TestSupport::makePicture(160, 120, [](juce::Graphics& g) { g.fillAll(juce::Colours::white); })},
        {"black",
         TestSupport::makePicture(160, 120, [](juce::Graphics& g) { g.fillAll(juce::Colours::black); })},
        {"noise", TestSupport::makePicture(160, 120,
                                           [&random](juce::Graphics& g)
                                           {
                                               for (int y = 0; y < 120; ++y)
                                                   for (int x = 0; x < 160; ++x)
                                                   {
                                                       g.setColour(juce::Colour(static_cast<juce::uint32>(
                                                           random() | 0xff000000u)));
                                                       g.fillRect(x, y, 1, 1);
                                                   }
                                           })},
    };
    const auto backing = Palette::background;
    const juce::Colour text{0xffff6b6bu};
    EXPECT_GE(contrast(text, backing), 4.5);

    for (const auto& [name, picture] : pictures)
    {
        SCOPED_TRACE(name);
        panel->loadFile(files.write("picture.png", picture));
        settle();
        panel->filesDropped({files.writeText("notes.png", "not a picture at all").getFullPathName()}, 100,
                            100);
        ASSERT_FALSE(panel->getErrorText().isEmpty());
        settle();

        // The text's extent: the pixels of the message's own colour in the preview's lower part.
        const auto image = snapshot();
        const auto area = panel->getPreviewArea();
        juce::Rectangle<int> letters;
        for (int y = area.getCentreY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (offTheBlend(image.getPixelAt(x, y), backing, text) == 0 &&
                    image.getPixelAt(x, y).getRed() > 200)
                    letters =
                        letters.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : letters.getUnion({x, y, 1, 1});
        ASSERT_GT(letters.getWidth(), 100) << "no message drawn";

        // Around and between the letters, only the backing and the text's own anti-aliasing.
        int strays = 0;
        const auto around = letters.expanded(3, 2);
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                strays += offTheBlend(image.getPixelAt(x, y), backing, text) > 12 ? 1 : 0;
        EXPECT_EQ(strays, 0) << "picture pixels show through the message in " << around.toString();
    }
}
} // namespace
