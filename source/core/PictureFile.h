#pragma once

#include <juce_core/juce_core.h>

// A picture as the user gave it: its file's name and bytes, saved as they came.
struct PictureFile
{
    juce::String name;
    juce::MemoryBlock bytes;
};
