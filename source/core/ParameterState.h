#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter half of a saved state. JUCE's replaceState adopts a stored tree as it stands: entries with
// unknown IDs, duplicates, entries without a value and values out of range stay in it and are saved again,
// and an entry whose value leaves its parameter unchanged keeps its own stale number. Here a stored tree
// only supplies values; the tree kept and saved afterwards is rebuilt from what the parameters hold.
namespace ParameterState
{
// Sets every parameter the stored tree gives a value for (clamped and snapped by the parameter; of several
// entries for one ID the last counts) and every other one to its default, so a state sounds the same
// whatever played before it; then makes the parameter tree describe the result. A parameter that already
// plays the stored value, or already holds its normalised value, is left alone, so restoring a state the
// processor has just saved changes nothing.
void restore(juce::AudioProcessorValueTreeState& state, const juce::ValueTree& stored);

// One "PARAM" entry per parameter, in the order JUCE's own tree uses, each with the value the processor
// plays.
juce::ValueTree describe(juce::AudioProcessorValueTreeState& state);
} // namespace ParameterState
