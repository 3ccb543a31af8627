#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The native window a host embeds the editor's window in. Some hosts size theirs without telling the plug-in
// (suil's Qt wrapper opens smaller than asked on a small screen), so the editor asks the window system.
class EmbeddingWindow
{
public:
    // The size, in the top-level component's own units, that fills the native window it is embedded in; none
    // where that cannot be known (no native window yet, not embedded, not X11) or the sizes already agree.
    static std::optional<juce::Point<int>> fillingSize(juce::Component& topLevel);
};
