#include "DarkFileDialog.h"

#include "Palette.h"

DarkFileDialog::DarkFileDialog(juce::Component& owner, Placement placement, const juce::String& title,
                               const juce::File& folder, const juce::String& patterns,
                               std::function<void(const juce::Array<juce::File>&)> finished)
    : filter(patterns, {}, title),
      browser(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder,
              &filter, nullptr),
      box(title, {}, browser, false, Palette::panel, placement == Placement::insideOwner ? &owner : nullptr)
{
    // A window of its own does not inherit the editor's look from a parent.
    box.setLookAndFeel(&owner.getLookAndFeel());
    box.centreWithDefaultSize(&owner);
    // The answer comes after the modal state ends, when this object may be gone.
    const juce::Component::SafePointer<juce::FileChooserDialogBox> safeBox(&box);
    // Only a dialog on the screen can take the keyboard.
    box.enterModalState(owner.isShowing() || placement == Placement::ownWindow,
                        juce::ModalCallbackFunction::create(
                            [this, safeBox, finished = std::move(finished)](int result)
                            {
                                if (safeBox == nullptr)
                                    return;
                                safeBox->setVisible(false);
                                juce::Array<juce::File> files;
                                for (int i = 0; result != 0 && i < browser.getNumSelectedFiles(); ++i)
                                    if (const auto file = browser.getSelectedFile(i); file.existsAsFile())
                                        files.add(file);
                                finished(files);
                            }),
                        false);
}

DarkFileDialog::~DarkFileDialog()
{
    box.exitModalState(0);
    box.setLookAndFeel(nullptr);
}
