/*
 * Drives the looks menu from end to end without showing it: the test builds the menu, finds items
 * by their text and calls their actions directly. It checks the effect through the processor's
 * image name, level parameter, pictures and saved state. The steps build on each other, since the
 * level set by the first look and the state compared after saving are the baselines for later
 * checks.
 */
#include "ImagePanelTestSupport.h"

#include "core/LookLibrary.h"

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// The item called text in menu, searching submenus (only the one called within, if given); nullptr if none.
const juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text,
                                      const juce::String& within = {})
{
    // The parent is looked up first, then only its submenu is searched, which settles which item
    // is meant when a text occurs twice. A parent without a submenu gives nullptr.
    if (within.isNotEmpty())
    {
        const auto* sub = findItem(menu, within);
        return sub != nullptr && sub->subMenu != nullptr ? findItem(*sub->subMenu, text) : nullptr;
    }
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}
} // namespace

TEST_F(ImagePanelTest, LooksMenuLoadsLooksAndPicturesAndSavesTheUsersOwn)
{
    // Must come before makeMenu(): the fresh temporary folder holds no looks, so the menu shows
    // its empty entry, and saving writes there.
    panel->looksMenu.looks = LookLibrary(files.folder.getChildFile("Looks"));
    EXPECT_EQ(panel->looksMenu.getRight(), panel->getWidth() - 12);
    EXPECT_LT(panel->looksMenu.getBottom(), panel->getPreviewArea().getY());

    auto menu = panel->looksMenu.makeMenu();
    juce::StringArray top;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            top.add(it.getItem().text);
    juce::StringArray expected;
    // Keeps one entry per category in order of first appearance, so looks in categories A, A, B
    // give A, B.
    for (const auto& look : LookLibrary::factoryLooks())
        expected.addIfNotAlreadyThere(look.category);
    expected.addArray({"Your looks", "Built-in pictures", "Built-in sequences", "Save look...",
                       "Load look...", "Show looks folder"});
    EXPECT_EQ(top, expected);
    ASSERT_NE(findItem(menu, "None saved yet"), nullptr);
    EXPECT_FALSE(findItem(menu, "None saved yet")->isEnabled);

    const auto level = [this] { return processor.parameterState().getParameter("level")->getValue(); };
    const auto before = level();
    const auto* pingPong = findItem(menu, "Ping-Pong Gate", "Stereo");
    ASSERT_NE(pingPong, nullptr);
    // The item belongs to menu, so the pointer stays usable as long as menu does.
    pingPong->action();
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    settle();
    const auto withLook = level();
    EXPECT_NE(withLook, before);
    EXPECT_EQ(processor.getImageName(), "ping-pong.png");

    // A built-in picture changes the picture only.
    const auto* rain = findItem(menu, "Rain", "Built-in pictures");
    ASSERT_NE(rain, nullptr);
    rain->action();
    settle();
    EXPECT_EQ(processor.getImageName(), "Rain");
    EXPECT_EQ(level(), withLook);

    // A built-in sequence brings every frame, in order.
    const auto* build = findItem(menu, "Stutter Build", "Built-in sequences");
    ASSERT_NE(build, nullptr);
    build->action();
    settle();
    const auto frames = processor.savedPictures();
    const auto builtIn = LookLibrary::sequence("Stutter Build");
    ASSERT_EQ(frames.size(), builtIn.size());
    // A single frame would also pass the loop below, so more than one is required.
    ASSERT_GT(frames.size(), 1u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].bytes == builtIn[i].bytes) << i;
    // Returns to a single picture, so the look saved next holds that instead of the sequence.
    rain->action();
    settle();

    // Saved as the host would save it, and listed from then on.
    panel->looksMenu.saveLook("My Rain");
    EXPECT_TRUE(panel->getErrorText().isEmpty()) << panel->getErrorText();
    juce::MemoryBlock saved, state;
    ASSERT_TRUE(panel->looksMenu.looks.fileFor("My Rain").loadFileAsData(saved));
    processor.getStateInformation(state);
    EXPECT_EQ(saved, state);
    EXPECT_NE(findItem(panel->looksMenu.makeMenu(), "My Rain"), nullptr);

    // A damaged look is refused where picture errors show, and nothing changes.
    panel->looksMenu.chooseLook(juce::MemoryBlock(saved.getData(), saved.getSize() / 3));
    EXPECT_EQ(panel->getErrorText(), "This is not a Tessarine look, or it is damaged.");
    juce::MemoryBlock after;
    // Compared with the state read before the damaged look was tried.
    processor.getStateInformation(after);
    EXPECT_EQ(after, state);
}
