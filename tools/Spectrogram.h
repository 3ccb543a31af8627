#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// Input above output, log frequency from 30 Hz to 20 kHz upwards, time to the right.
juce::Image drawSpectrogramComparison(const juce::AudioBuffer<float>& input,
                                      const juce::AudioBuffer<float>& output, double sampleRate);
