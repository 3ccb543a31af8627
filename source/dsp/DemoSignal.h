#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A deterministic stereo test signal that covers the whole spectrum and has a beat:
// kick, hats and a sustained saw chord over a quiet noise bed, at 120 BPM.
juce::AudioBuffer<float> makeDemoSignal(double sampleRate, double seconds);
