#pragma once

#include "DarkFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The editor's dialog for opening one file, as the picture browser and the looks' "Load look..." use it:
// the desktop's own where it has one (zenity or kdialog on Linux), otherwise JUCE's in the editor's look.
class OpenFileDialog
{
public:
    // Dialogs show for owner, and nothing happens once it is gone.
    explicit OpenFileDialog(juce::Component& owner);

    // Calls chosen with the file picked, unless the dialog was cancelled or the file does not exist.
    void open(const juce::String& title, const juce::File& folder, const juce::String& patterns,
              std::function<void(const juce::File&)> chosen);
    // The same for one file or several picked together.
    void openSeveral(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                     std::function<void(const juce::Array<juce::File>&)> chosen);

private:
    void launch(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                bool several, std::function<void(const juce::Array<juce::File>&)> chosen);

    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<DarkFileDialog> own;

    JUCE_DECLARE_NON_COPYABLE(OpenFileDialog)
};
