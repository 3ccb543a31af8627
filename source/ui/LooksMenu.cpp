/*
 * Builds a popup menu at each click of one button and turns the item picked into a load, a save or
 * a folder to open. Factory looks and look files meet in chooseLook, which hands the bytes to the
 * plugin; saving goes from the name dialog to saveLook, which may ask a second question before it
 * overwrites. Menus and alert windows answer later, when the component may be gone, so their
 * callbacks hold a SafePointer and test it first.
 */
#include "LooksMenu.h"

#include "core/EditorConnection.h"

LooksMenu::LooksMenu(EditorConnection& pluginToUse, std::function<void(const juce::String&)> reportTo)
    : plugin(pluginToUse), report(std::move(reportTo))
{
    button.setButtonText("LOOKS");
    button.setTooltip("Factory looks, your own looks and built-in pictures");
    button.onClick = [this]
    {
        makeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&button).withParentComponent(
            getTopLevelComponent()));
    };
    addAndMakeVisible(button);
}

void LooksMenu::resized()
{
    button.setBounds(getLocalBounds());
}

juce::PopupMenu LooksMenu::makeMenu()
{
    juce::PopupMenu menu;
    const juce::Component::SafePointer<LooksMenu> safeThis(this);

    juce::String category;
    juce::PopupMenu looksOfCategory;
    // Closes the submenu being filled and starts an empty one. At the first call no category is
    // set yet, so nothing is added.
    const auto addCategory = [&]
    {
        if (category.isNotEmpty())
            menu.addSubMenu(category, looksOfCategory);
        looksOfCategory = {};
    };
    for (const auto& look : LookLibrary::factoryLooks())
    {
        // A submenu ends where the category changes, so looks of one category must follow each
        // other: A, A, B, A would give two submenus named A.
        if (look.category != category)
        {
            addCategory();
            category = look.category;
        }
        // The action runs after this loop has ended, so it keeps its own copy of the joined name
        // and fetches the bytes only when picked.
        const auto name = look.category + "/" + look.name;
        looksOfCategory.addItem(look.name,
                                [safeThis, name]
                                {
                                    if (const auto bytes = LookLibrary::factoryLook(name); bytes && safeThis)
                                        safeThis->chooseLook(*bytes);
                                });
    }
    // The loop adds a submenu only when the next category begins, so the last one is added here.
    addCategory();

    juce::PopupMenu yours;
    for (const auto& look : looks.userLooks())
        yours.addItem(look.name,
                      [safeThis, file = look.file]
                      {
                          if (safeThis != nullptr)
                              safeThis->chooseLookFile(file);
                      });
    // JUCE greys out a submenu without items; a disabled line lets the user open this one and see
    // why it is empty.
    if (yours.getNumItems() == 0)
        yours.addItem("None saved yet", false, false, [] {});
    menu.addSubMenu("Your looks", yours);

    juce::PopupMenu pictures;
    for (const auto& name : LookLibrary::pictureNames())
        pictures.addItem(name,
                         [safeThis, name]
                         {
                             if (const auto bytes = LookLibrary::picture(name); bytes && safeThis)
                                 safeThis->report(safeThis->plugin.loadPicture(*bytes, name));
                         });
    menu.addSubMenu("Built-in pictures", pictures);

    juce::PopupMenu sequences;
    for (const auto& name : LookLibrary::sequenceNames())
        sequences.addItem(name,
                          [safeThis, name]
                          {
                              if (const auto frames = LookLibrary::sequence(name);
                                  !frames.empty() && safeThis)
                                  safeThis->report(safeThis->plugin.loadPictures(frames));
                          });
    menu.addSubMenu("Built-in sequences", sequences);

    menu.addSeparator();
    menu.addItem("Save look...",
                 [safeThis]
                 {
                     if (safeThis)
                         safeThis->askForLookName();
                 });
    menu.addItem("Load look...",
                 [safeThis]
                 {
                     if (safeThis)
                         safeThis->openLookChooser();
                 });
    menu.addItem("Show looks folder",
                 [safeThis]
                 {
                     if (safeThis == nullptr)
                         return;
                     // This also succeeds when the folder is already there, so a failure means
                     // there is none to open.
                     const auto made = safeThis->looks.folder().createDirectory();
                     if (made.failed())
                     {
                         safeThis->report("Couldn't make " + safeThis->looks.folder().getFullPathName() +
                                          ": " + made.getErrorMessage());
                         return;
                     }
                     safeThis->looks.folder().startAsProcess();
                 });
    return menu;
}

void LooksMenu::chooseLook(const juce::MemoryBlock& look)
{
    report(plugin.loadLook(look));
}

void LooksMenu::chooseLookFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (file.loadFileAsData(bytes))
        chooseLook(bytes);
    else
        report("Couldn't read " + file.getFullPathName());
}

void LooksMenu::openLookChooser()
{
    // A plain this is enough: the dialog's owner is this component, and OpenFileDialog drops the
    // answer once its owner is gone.
    dialog.open("Load a look", looks.folder(), juce::String("*") + LookLibrary::extension,
                [this](const juce::File& file) { chooseLookFile(file); });
}

// Tries first without replacing. A failure while a file of that name exists is taken as a name
// clash and becomes the question; success, or a failure with no such file, is reported at once.
void LooksMenu::saveLook(const juce::String& name)
{
    // Taken once, before the question, so Replace writes the look as it was when the user saved,
    // even if settings change while the box is open.
    const auto state = plugin.currentLook();
    const auto saved = looks.save(name, state, false);
    if (saved.wasOk() || !looks.fileFor(name).exists())
    {
        report(saved.wasOk() ? juce::String() : saved.getErrorMessage());
        return;
    }
    const juce::Component::SafePointer<LooksMenu> safeThis(this);
    // Dialogs centre on the panel, not on the small button.
    // No icon: the title asks, and the framework's icon reaches past the box's edge.
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::NoIcon, "Replace look?", saved.getErrorMessage() + " Replace it?",
        "Replace", "Cancel", getParentComponent(),
        juce::ModalCallbackFunction::create(
            [safeThis, name, state](int result)
            {
                // Cancel gives 0 and leaves the old file as it was, with nothing reported.
                if (safeThis == nullptr || result == 0)
                    return;
                const auto replaced = safeThis->looks.save(name, state, true);
                safeThis->report(replaced.wasOk() ? juce::String() : replaced.getErrorMessage());
            }));
}

void LooksMenu::askForLookName()
{
    // Not deleted here: the final true given to enterModalState has JUCE delete the window after
    // the callback, which can therefore still read the name from it.
    auto* window = new juce::AlertWindow(
        "Save look", "Name the look. It is kept in " + looks.folder().getFullPathName() + ".",
        juce::MessageBoxIconType::NoIcon, getParentComponent());
    window->addTextEditor("name", {});
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));

    // A name is needed: Save (and Enter, its shortcut) stays off until there is one.
    juce::Button* save = nullptr;
    // The button is looked up by its text, which must match the addButton call above. If the two
    // differ, Save stays enabled and only the callback turns an empty name away.
    for (auto* child : window->getChildren())
        if (auto* textButton = dynamic_cast<juce::TextButton*>(child);
            textButton != nullptr && textButton->getButtonText() == "Save")
            save = textButton;
    auto* field = window->getTextEditor("name");
    if (save != nullptr && field != nullptr)
    {
        save->setEnabled(false);
        field->onTextChange = [save, field] { save->setEnabled(field->getText().trim().isNotEmpty()); };
    }

    const juce::Component::SafePointer<LooksMenu> safeThis(this);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [safeThis, window](int result)
                                {
                                    const auto name = window->getTextEditorContents("name").trim();
                                    if (safeThis == nullptr || result != 1 || name.isEmpty())
                                        return;
                                    // Only once this dialog has gone from the screen: a question opened over
                                    // it left pieces of it behind where no window manager redraws.
                                    juce::MessageManager::callAsync(
                                        [safeThis, name]
                                        {
                                            if (safeThis == nullptr)
                                                return;
                                            // Asks for a redraw of all that the closed dialog
                                            // covered, before saveLook may open its question.
                                            if (auto* top = safeThis->getTopLevelComponent())
                                                top->repaint();
                                            safeThis->saveLook(name);
                                        });
                                }),
                            true);
    // Typing goes into the name at once, as a user expects of a dialog that asks for one.
    if (field != nullptr)
        field->grabKeyboardFocus();
}
