#pragma once

#include "OpenFileDialog.h"
#include "core/LookLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorConnection;

// The LOOKS button and its menu: factory looks by category, the user's looks, the built-in pictures, then
// saving, loading and the folder. Each item carries its action.
class LooksMenu : public juce::Component
{
public:
    // Each outcome goes to report: empty when it went well, else the text to show where picture errors do.
    LooksMenu(EditorConnection& plugin, std::function<void(const juce::String&)> report);

    void resized() override;

    juce::PopupMenu makeMenu();
    // A look's bytes through the processor's checked restore.
    void chooseLook(const juce::MemoryBlock& look);
    // Saves the current settings and picture as the user's look; asks before replacing one.
    void saveLook(const juce::String& name);

    // Where the user's looks are kept; tests point it elsewhere.
    LookLibrary looks;
    juce::TextButton button;

private:
    void chooseLookFile(const juce::File& file);
    void askForLookName();
    void openLookChooser();

    EditorConnection& plugin;
    std::function<void(const juce::String&)> report;
    OpenFileDialog dialog{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LooksMenu)
};
