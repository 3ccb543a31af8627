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
    const juce::Component::SafePointer<juce::Component> safeOwner(&owner);
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        own = std::make_unique<DarkFileDialog>(
            owner, DarkFileDialog::Placement::ownWindow, title, folder, patterns,
            [this, safeOwner, chosen = std::move(chosen)](const juce::File& file)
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
                if (file != juce::File())
                    chosen(file);
            });
        return;
    }

    chooser = std::make_unique<juce::FileChooser>(title, folder, patterns, true);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [safeOwner, chosen = std::move(chosen)](const juce::FileChooser& fileChooser)
                         {
                             if (safeOwner == nullptr)
                                 return;
                             repaintAfterClosing(*safeOwner);
                             const auto file = fileChooser.getResult();
                             if (file.existsAsFile())
                                 chosen(file);
                         });
}
