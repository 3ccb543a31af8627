#pragma once

#include "image/Grid.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class EditorConnection;

// Under a picture sequence, and under the canvas while painting: each frame as the filter hears it, the one
// playing lit beneath, the chosen one outlined. A click chooses a frame (the one Hold plays and strokes go
// to), a drag moves it, the + tile adds a black frame, a right click offers duplicate, new and remove.
class FrameStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit FrameStrip(EditorConnection& plugin);

    // The published frames, after treatment and distortion.
    void setFrames(const std::vector<std::shared_ptr<const ImageEngine::Grid>>& grids);
    void showPlaying(int frame);

    int count() const { return static_cast<int>(thumbnails.size()); }
    // From 0; the Frame parameter, within the frames there are.
    int chosen() const;
    void choose(int frame);

    // Each rearranges the sequence and chooses the frame the user acted on where it now is.
    void move(int from, int to);
    void duplicate(int frame);
    void remove(int frame);
    void addNew(int after);

    // Tile count() is the + tile.
    juce::Rectangle<int> tileBounds(int index) const;
    // The tile under a point, or -1.
    int tileAt(juce::Point<int> point) const;

    // Shows why a change was refused.
    std::function<void(const juce::String&)> onMessage;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void arrange(const std::vector<int>& order, int chooseAfter);
    std::vector<int> identity() const;

    EditorConnection& plugin;
    juce::RangedAudioParameter& frameParameter;
    std::vector<juce::Image> thumbnails;
    int playing = 0;
    int dragFrom = -1;
    int dragTo = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FrameStrip)
};
