/*
 * Sets up the settings store, opens the main window with it and takes both down in order when the
 * application ends. Quitting may take several rounds, because open modal dialogs have to close
 * first.
 */
#include "TessarineStandaloneApp.h"

TessarineStandaloneApp::TessarineStandaloneApp()
{
    // Where the framework's own Standalone keeps its settings, so they carry over.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    appProperties.setStorageParameters(options);
}

const juce::String TessarineStandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String TessarineStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void TessarineStandaloneApp::initialise(const juce::String&)
{
    mainWindow =
        std::make_unique<TessarineStandaloneWindow>(getApplicationName(), appProperties.getUserSettings());
    mainWindow->setVisible(true);
}

void TessarineStandaloneApp::shutdown()
{
    // The window goes before the save, so settings it changes while closing are still written.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void TessarineStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Cancelled dialogs need the message loop to finish closing, so the request is repeated
        // after 100 ms until none is left. The callback looks the application up again, as it may
        // be gone by then.
        juce::Timer::callAfterDelay(100,
                                    []
                                    {
                                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                                            app->systemRequestedQuit();
                                    });
        return;
    }
    quit();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new TessarineStandaloneApp();
}
