/*
 * Declares the application object, which owns the settings store and the main window.
 */
#pragma once

#include "TessarineStandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The Standalone application: the framework's, with a window that has the player.
class TessarineStandaloneApp : public juce::JUCEApplication
{
public:
    TessarineStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void initialise(const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties appProperties;
    // Declared after the properties, so it is destroyed before them; the window keeps using the
    // settings pointer it was given.
    std::unique_ptr<TessarineStandaloneWindow> mainWindow;
};
