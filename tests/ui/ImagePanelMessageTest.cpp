#include "ImagePanelTestSupport.h"
#include "ui/Palette.h"

#include <random>

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// A message over white, black and noise pictures sits on an opaque backing of its own: its letters and
// everything around them look the same whatever the picture, and its colour against the backing is at
// least 4.5:1.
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
    EXPECT_GE(contrast(juce::Colour(0xffff6b6bu), Palette::background), 4.5);

    std::vector<juce::Image> shown;
    for (const auto& [name, picture] : pictures)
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
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    for (size_t i = 1; i < shown.size(); ++i)
                        differing +=
                            shown[i].getPixelAt(x + dx, y + dy) != shown[0].getPixelAt(x + dx, y + dy);
        }
    EXPECT_GT(letters, 100) << "no message drawn";
    EXPECT_EQ(differing, 0) << "the picture shows through the message";
}
} // namespace
