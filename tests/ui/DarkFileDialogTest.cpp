// JUCE's file dialog, as the editor shows it where the desktop has none of its own: the editor's colours,
// with every column of the list readable.
#include "PanelTestSupport.h"

#include "ui/DarkFileDialog.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <memory>

using namespace PanelTestSupport;

namespace
{
using ListColours = juce::DirectoryContentsDisplayComponent::ColourIds;
using BrowserColours = juce::FileBrowserComponent::ColourIds;

// Opens the dialog inside a plain component, over a temporary folder with one picture and one text
// file, and checks what a user would see. SetUp builds the dialog with the editor's look already
// in place, and the tests reach its list by walking the component tree. Legibility is judged by
// contrast ratio, first between pairs of colour ids and then on the pixels of a drawn row. The
// last test waits for the folder to be listed and checks that the pattern kept the text file out.
class DarkFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setLookAndFeel(&lookAndFeel);
        editor.setBounds(0, 0, 1120, 830);
        // Both files are written before the dialog is built, so they are there when it first reads
        // the folder.
        files.write("picture.png", TestSupport::makePicture(
                                       16, 12, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); }));
        files.writeText("notes.txt", "not a picture");
        // The callback appends to picked, which is declared before dialog and so outlives it.
        // Inside the lambda, the parameter files hides the member of that name.
        dialog = std::make_unique<DarkFileDialog>(editor, DarkFileDialog::Placement::insideOwner,
                                                  "Choose an image", files.folder, "*.png;*.jpg",
                                                  [this](const juce::Array<juce::File>& files) {
                                                      picked.insert(picked.end(), files.begin(), files.end());
                                                  });
    }

    void TearDown() override
    {
        // The dialog goes first, while the editor it sits in still exists. Then the editor drops
        // the look, which must not be destroyed while a component still uses it.
        dialog.reset();
        editor.setLookAndFeel(nullptr);
    }

    // Finds the list by a depth-first walk down from the browser, with a stack in place of
    // recursion. The result is null when no file list is found, so the tests assert on it before
    // use.
    juce::ListBox* fileList()
    {
        std::vector<juce::Component*> pending{&dialog->getBrowser()};
        while (!pending.empty())
        {
            auto* component = pending.back();
            pending.pop_back();
            if (auto* list = dynamic_cast<juce::FileListComponent*>(component))
                return list;
            for (auto* child : component->getChildren())
                pending.push_back(child);
        }
        return nullptr;
    }

    DarkLookAndFeel lookAndFeel;
    juce::Component editor;
    TempFolder files;
    std::vector<juce::File> picked;
    std::unique_ptr<DarkFileDialog> dialog;
};

TEST_F(DarkFileDialogTest, EveryTextReadsOnItsBackground)
{
    // The ids are plain ints because they come from the enums of several JUCE classes; what names
    // the pair in a failure message.
    struct Pair
    {
        const char* what;
        int text, background;
    };
    const Pair pairs[]{
        {"file names", ListColours::textColourId, juce::ListBox::backgroundColourId},
        {"the chosen file", ListColours::highlightedTextColourId, ListColours::highlightColourId},
        {"the folder box", BrowserColours::currentPathBoxTextColourId,
         BrowserColours::currentPathBoxBackgroundColourId},
        {"the file name box", BrowserColours::filenameBoxTextColourId,
         BrowserColours::filenameBoxBackgroundColourId},
        {"the title", juce::FileChooserDialogBox::titleTextColourId,
         juce::ResizableWindow::backgroundColourId},
    };
    // 4.5:1 is the WCAG AA minimum for text of normal size.
    for (const auto& pair : pairs)
        EXPECT_GE(contrast(lookAndFeel.findColour(pair.text), lookAndFeel.findColour(pair.background)), 4.5)
            << pair.what;
    // The dialog takes those colours: the editor's panel and well, not the framework's.
    auto& box = dialog->getDialogBox();
    EXPECT_EQ(box.getParentComponent(), &editor);
    EXPECT_TRUE(box.isCurrentlyModal());
    EXPECT_EQ(box.getBackgroundColour(), Palette::panel);
    ASSERT_NE(fileList(), nullptr);
    EXPECT_EQ(fileList()->findColour(juce::ListBox::backgroundColourId), Palette::background);
}

// A row as wide as the dialog's list draws the name, the size and the date each at 4.5:1 or more against
// the list, whether or not it is the chosen one.
TEST_F(DarkFileDialogTest, EveryColumnOfARowReads)
{
    auto* list = fileList();
    ASSERT_NE(list, nullptr);
    // A cast sideways: JUCE's file list is both a ListBox and a DirectoryContentsDisplayComponent,
    // and the row drawing below wants the second.
    auto* display = dynamic_cast<juce::DirectoryContentsDisplayComponent*>(list);
    ASSERT_NE(display, nullptr);
    constexpr int width = 560;
    constexpr int height = 22;
    for (const auto selected : {false, true})
    {
        SCOPED_TRACE(selected ? "chosen" : "not chosen");
        const auto background = selected ? list->findColour(ListColours::highlightColourId)
                                         : list->findColour(juce::ListBox::backgroundColourId);
        juce::Image row(juce::Image::RGB, width, height, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so the drawing is
            // complete by then. The fill is the plain list colour in both passes; the highlight of
            // a chosen row has to come from drawFileBrowserRow.
            juce::Graphics g(row);
            g.fillAll(list->findColour(juce::ListBox::backgroundColourId));
            lookAndFeel.drawFileBrowserRow(g, width, height, files.folder.getChildFile("picture.png"),
                                           "picture.png", nullptr, "1.7 KB", "18 Dec '26 03:37", false,
                                           selected, 0, *display);
        }
        struct Column
        {
            const char* what;
            int from, to;
        };
        // At a width of 560 the ranges are 32 to 280, 313 to 380 and 380 to 560, with the right
        // end excluded.
        const Column columns[]{{"name", 32, width / 2},
                               {"size", width * 56 / 100, width * 68 / 100},
                               {"date", width * 68 / 100, width}};
        for (const auto& column : columns)
        {
            // Starts at 1, the ratio of two equal colours, so a column with no text fails. The
            // strongest pixel decides because the anti-aliased edges of letters blend into the
            // background and are weaker than the strokes.
            double strongest = 1.0;
            for (int y = 0; y < height; ++y)
                for (int x = column.from; x < column.to; ++x)
                    strongest = std::max(strongest, contrast(row.getPixelAt(x, y), background));
            EXPECT_GE(strongest, 4.5) << column.what;
        }
    }
}

// The list box's model: JUCE 8 renamed the accessor; whichever this JUCE has is taken.
template <typename List> auto modelOfList(List& list) -> decltype(list.getListBoxModel())
{
    return list.getListBoxModel();
}
// Taken when List has no getListBoxModel, because the overload above then drops out. Where both
// fit, the one above wins, as a trailing parameter pack makes this the less specialised match.
template <typename List, typename... Older> juce::ListBoxModel* modelOfList(List& list, Older...)
{
    return list.getModel();
}

// The list offers what the patterns let through, and nothing is picked while the dialog is open.
TEST_F(DarkFileDialogTest, TheListShowsOnlyThePictures)
{
    auto* list = fileList();
    ASSERT_NE(list, nullptr);
    // JUCE fills the list from a background thread, so this polls for the first row for up to 250
    // x 20 ms, or 5 seconds.
    for (int i = 0; i < 250 && modelOfList(*list)->getNumRows() < 1; ++i)
        juce::Thread::sleep(20);
    // The extra wait gives a second, unwanted row time to appear before the count is checked.
    juce::Thread::sleep(100);
    EXPECT_EQ(modelOfList(*list)->getNumRows(), 1);
    EXPECT_TRUE(picked.empty());
}
} // namespace
