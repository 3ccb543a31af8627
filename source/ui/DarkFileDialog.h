#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// JUCE's own open-file dialog in the editor's look, for desktops without a native one.
class DarkFileDialog
{
public:
    enum class Placement
    {
        ownWindow,   // a window of its own, centred over the owner
        insideOwner, // a child of the owner, which needs no desktop
    };

    // Shows the dialog in the owner's look; the owner must outlive this object. finished gets the files
    // picked (one unless several may be), or none when the dialog was cancelled; the dialog is hidden by
    // then.
    DarkFileDialog(juce::Component& owner, Placement placement, const juce::String& title,
                   const juce::File& folder, const juce::String& patterns,
                   std::function<void(const juce::Array<juce::File>&)> finished);
    ~DarkFileDialog();

    juce::FileChooserDialogBox& getDialogBox() { return box; }
    juce::FileBrowserComponent& getBrowser() { return browser; }

private:
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;

    JUCE_DECLARE_NON_COPYABLE(DarkFileDialog)
};
