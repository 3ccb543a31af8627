#pragma once

#include "LoopThroughProcessor.h"
#include "PlayerBar.h"
#include "ui/DarkLookAndFeel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
// After the modules it builds on, as the framework includes it.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The framework's Standalone window with the player in its title bar, beside Options: it loops the demo
// through the effect from the first start, while live input stays where the audio settings put it.
class TessarineStandaloneWindow : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    TessarineStandaloneWindow(const juce::String& title, juce::PropertySet* settings);
    ~TessarineStandaloneWindow() override;

    void resized() override;

    PlayerBar& getPlayerBar() { return playerBar; }
    LoopThroughProcessor& getPlayer() { return player; }

private:
    // Puts the player between the device and the effect again whenever the window made a new effect
    // ("Reset to default state" does).
    void timerCallback() override;

    DarkLookAndFeel barLook;
    LoopThroughProcessor player;
    PlayerBar playerBar{player};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TessarineStandaloneWindow)
};
