#include "OpenFileDialog.h"

namespace
{
// On X11 without a compositor, the editor is not always told to redraw what a closed dialog covered, and its
// pixels stay over the panels; so the whole editor is redrawn once the dialog's window is gone.
void repaintAfterClosing(const juce::Component& owner)
{
    const juce::Component::SafePointer<juce::Component> editor(owner.getTopLevelComponent());
    juce::Timer::callAfterDelay(150,
                                [editor]
                                {
                                    if (editor != nullptr)
                                        editor->repaint();
                                });
}
} // namespace

OpenFileDialog::OpenFileDialog(juce::Component& ownerToUse) : owner(ownerToUse) {}

void OpenFileDialog::open(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                          std::function<void(const juce::File&)> chosen)
{
    launch(title, folder, patterns, false,
           [chosen = std::move(chosen)](const juce::Array<juce::File>& files) { chosen(files.getFirst()); });
}

void OpenFileDialog::openSeveral(const juce::String& title, const juce::File& folder,
                                 const juce::String& patterns,
                                 std::function<void(const juce::Array<juce::File>&)> chosen)
{
    launch(title, folder, patterns, true, std::move(chosen));
}

void OpenFileDialog::launch(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                            bool several, std::function<void(const juce::Array<juce::File>&)> chosen)
{
    const juce::Component::SafePointer<juce::Component> safeOwner(&owner);
    // JUCE's own dialog picks one file: with several allowed it no longer takes a typed path. Several
    // pictures come from the desktop's dialog, or by dropping them.
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        own = std::make_unique<DarkFileDialog>(
            owner, DarkFileDialog::Placement::ownWindow, title, folder, patterns,
            [this, safeOwner, chosen = std::move(chosen)](const juce::Array<juce::File>& files)
            {
                if (safeOwner == nullptr)
                    return;
                repaintAfterClosing(*safeOwner);
                // Not from inside the dialog's own call: let it return first.
                juce::MessageManager::callAsync(
                    [this, safeOwner]
                    {
                        if (safeOwner != nullptr)
                            own.reset();
                    });
                if (!files.isEmpty())
                    chosen(files);
            });
        return;
    }

    chooser = std::make_unique<juce::FileChooser>(title, folder, patterns, true);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                             (several ? juce::FileBrowserComponent::canSelectMultipleItems : 0),
                         [safeOwner, chosen = std::move(chosen)](const juce::FileChooser& fileChooser)
                         {
                             if (safeOwner == nullptr)
                                 return;
                             repaintAfterClosing(*safeOwner);
                             juce::Array<juce::File> files;
                             for (const auto& file : fileChooser.getResults())
                                 if (file.existsAsFile())
                                     files.add(file);
                             if (!files.isEmpty())
                                 chosen(files);
                         });
}
