#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Mouse input as the system delivers it to whatever window is under the pointer, so a test can drive a
// plug-in's own window, which the host's code cannot reach: xdotool on X11, SendInput on Windows.
namespace FakeInput
{
// Presses the left button at the first point, moves through the others and releases at the last; screen
// coordinates. False when the system's input could not be driven.
bool drag(const std::vector<juce::Point<int>>& path);
} // namespace FakeInput
