#include "ImagePanelTestSupport.h"
#include "ui/Palette.h"

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// A message over white, black, noise and striped pictures sits on an opaque backing of its own: its letters
// and everything around them look the same whatever the picture, and its colour against the backing is at
// least 4.5:1.
TEST_F(ImagePanelTest, MessagesReadOverAnyPicture)
{
    EXPECT_GE(contrast(juce::Colour(0xffff6b6bu), Palette::background), 4.5);

    std::vector<juce::Image> shown;
    for (const auto& [name, picture] : trickyPictures())
    {
        SCOPED_TRACE(name);
        panel->loadFile(files.write("picture.png", picture));
        settle();
        panel->filesDropped({files.writeText("notes.png", "not a picture at all").getFullPathName()}, 100,
                            100);
        ASSERT_FALSE(panel->getErrorText().isEmpty());
        settle();
        shown.push_back(snapshot());
    }

    // The letters, found over white: the message's own reds, which white, black and the backing are not.
    const auto area = panel->getPreviewArea();
    int letters = 0;
    int differing = 0;
    for (int y = area.getCentreY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = shown[0].getPixelAt(x, y);
            if (c.getRed() < 150 || c.getGreen() > 150)
                continue;
            ++letters;
            // The letter and two pixels around it read the same over every picture.
            differing += differingAround(shown, x, y, 2);
        }
    EXPECT_GT(letters, 100) << "no message drawn";
    EXPECT_EQ(differing, 0) << "the picture shows through the message";
}
// HIGH and LOW sit on backings of their own: over every picture their letters and the pixels around them
// look the same, at least 4.5:1 against the backing, with the scan line far away.
TEST_F(ImagePanelTest, CaptionsReadOverAnyPicture)
{
    std::vector<juce::Image> shown;
    for (const auto& [name, picture] : trickyPictures())
    {
        SCOPED_TRACE(name);
        panel->loadFile(files.write("picture.png", picture));
        processor.editorFeed().scanPosition = 0.5f;
        settle();
        shown.push_back(snapshot());
    }

    const auto area = panel->getPreviewArea();
    struct Caption
    {
        const char* text;
        juce::Rectangle<int> corner; // where the caption and its backing are
        juce::Point<int> backing;    // a pixel of the backing left of the letters
    };
    const Caption captions[]{
        {"HIGH", {area.getX(), area.getY(), 48, 24}, {area.getX() + 5, area.getY() + 11}},
        {"LOW", {area.getX(), area.getBottom() - 24, 48, 24}, {area.getX() + 5, area.getBottom() - 12}},
    };
    const auto& overBlack = shown[1];
    for (const auto& caption : captions)
    {
        SCOPED_TRACE(caption.text);
        int letters = 0;
        int differing = 0;
        double weakest = 21.0;
        for (int y = caption.corner.getY(); y < caption.corner.getBottom(); ++y)
            for (int x = caption.corner.getX(); x < caption.corner.getRight(); ++x)
            {
                // The letters, found over black: brighter than the picture and any backing.
                if (overBlack.getPixelAt(x, y).getPerceivedBrightness() < 0.75f)
                    continue;
                ++letters;
                differing += differingAround(shown, x, y, 1);
            }
        for (const auto& image : shown)
        {
            double strongest = 1.0;
            for (int y = caption.corner.getY(); y < caption.corner.getBottom(); ++y)
                for (int x = caption.corner.getX(); x < caption.corner.getRight(); ++x)
                    if (overBlack.getPixelAt(x, y).getPerceivedBrightness() >= 0.75f)
                        strongest = std::max(
                            strongest, contrast(image.getPixelAt(x, y),
                                                image.getPixelAt(caption.backing.x, caption.backing.y)));
            weakest = std::min(weakest, strongest);
        }
        EXPECT_GT(letters, 15) << "no caption drawn";
        EXPECT_EQ(differing, 0) << "the picture shows through the caption";
        EXPECT_GE(weakest, 4.5);
    }
}

} // namespace
