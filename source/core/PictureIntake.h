#pragma once

#include "image/Grid.h"

#include <juce_core/juce_core.h>

#include <memory>

// The loaded picture: the file's bytes and name as they are saved with the session, and the grid decoded from
// them. A picture that does not decode leaves the one before in place.
class PictureIntake
{
public:
    using GridPtr = std::shared_ptr<const ImageEngine::Grid>;

    // Empty on success, otherwise the text to show the user.
    juce::String decode(const juce::MemoryBlock& bytes, const juce::String& name);

    struct Saved
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    GridPtr grid() const;
    // Name and bytes of one and the same picture.
    Saved saved() const;

private:
    juce::CriticalSection imageLock;
    GridPtr sourceGrid;
    juce::MemoryBlock imageBytes;
    juce::String imageName;
};
