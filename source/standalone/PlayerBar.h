#pragma once

#include "LoopThroughProcessor.h"
#include "ui/OpenFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The Standalone's small player in its title bar: play or stop the loop, and the name of what loops. A
// click on the name picks an audio file; one dropped on the bar is taken too.
class PlayerBar : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit PlayerBar(LoopThroughProcessor& player);

    // Loops the built-in demo (the command line's demo signal).
    void loopDemo();
    // Loops an audio file; false, and nothing changes, when it cannot be read.
    bool loopFile(const juce::File& file);
    void setPlaying(bool shouldPlay);

    juce::String getLoopName() const { return nameButton.getButtonText(); }
    juce::TextButton& getPlayButton() { return playButton; }

    // Called with the new state after the user starts or stops the loop.
    std::function<void(bool)> onPlayingChanged;

    void resized() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    LoopThroughProcessor& player;
    juce::TextButton playButton;
    juce::TextButton nameButton;
    OpenFileDialog dialog{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayerBar)
};
