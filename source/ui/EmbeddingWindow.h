#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The native window a host embeds the editor's window in. Some hosts size theirs without telling the plug-in
// (suil's Qt wrapper opens smaller than asked on a small screen), and some never shrink theirs when asked
// (jalv's GTK front end only raises its minimum), so the editor asks the window system.
class EmbeddingWindow : private juce::ComponentListener
{
public:
    ~EmbeddingWindow() override;

    // GTK hosts (suil's wrapper) take our window's size as their window's minimum unless our window says its
    // own, and JUCE rewrites what it says on every resize: keep saying this one (the top-level component's
    // units), so the host's window can be made smaller by its edge, down to it.
    void keepMinimumSize(juce::Component& topLevel, juce::Point<int> minimumSize);

    // The size, in the top-level component's own units, that fills the native window it is embedded in; none
    // where that cannot be known (no native window yet, not embedded, not X11) or the sizes already agree.
    static std::optional<juce::Point<int>> fillingSize(juce::Component& topLevel);
    // The size of the host's window around ours, in the top-level component's units; none where that cannot
    // be known.
    static std::optional<juce::Point<int>> hostSize(juce::Component& topLevel);

    // A drag of the editor's own corner is the user resizing the host's window, and hosts answer the resize
    // requests it makes late, partly (suil's Qt wrapper sizes the window around ours, not its own top-level
    // window) or not at all. At the start of the drag this notes what the host's top-level window adds around
    // ours; then each step resizes the top-level window to hold ours at the dragged size (the top-level
    // component's units), as a window manager would for a user dragging the host's edge.
    void startHostResize(juce::Component& topLevel);
    void resizeHostFor(juce::Component& topLevel, juce::Point<int> size);
    void endHostResize() { hostChrome.reset(); }

private:
    static std::optional<juce::Point<int>> hostSizeIf(juce::Component& topLevel, bool onlyWhenDifferent);
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void sayMinimumSize();

    std::optional<juce::Point<int>> hostChrome;
    juce::Component::SafePointer<juce::Component> watched;
    juce::Point<int> minimum;
};
