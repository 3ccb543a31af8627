#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The saved state's format versions and the steps that bring an older state up to the current one. Each
// version gets one line here and, when its data differs from the one before, one step in bringUpToDate.
//   1: Tessarine 1.1.0. No version property; every parameter, the picture's name and file bytes.
//   2: The root says its version. A parameter a state lacks plays its default, whatever played before.
//   3: "resolution", the mask filter's frame size; earlier states play Standard, the one frame size they
//   knew.
//   4: Picture sequences: "morePictures" holds a sequence's pictures after the first; "advance", "frame"
//   and "switch" say which frame plays. Earlier states hold one picture and play its first frame, held.
namespace StateRevisions
{
constexpr int current = 4;

// The root's version property; a state without one is version 1.
int versionOf(const juce::ValueTree& state);
void markCurrent(juce::ValueTree& state);

// Runs the steps from the state's own version up to the current one, in order. A state from a newer
// format is left as it is: what this version knows of it is read, the rest is not kept.
void bringUpToDate(juce::ValueTree& state);

// What to tell the user about a state's version; empty when there is nothing to say.
juce::String noticeFor(int storedVersion);
} // namespace StateRevisions
