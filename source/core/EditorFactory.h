#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EditorConnection;

// Made by the editor's own code; the processor knows it only by this declaration.
juce::AudioProcessorEditor* createTessarineEditor(EditorConnection& processor);
