#pragma once

#include "image/Grid.h"

#include <juce_graphics/juce_graphics.h>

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

    // Counts the pictures decoded: painting starts over from each.
    int decodeCount() const;
    // A painted picture, taken only while no picture was decoded since decodeCount gave decodes; it plays
    // at once, and its cells are saved as a lossless PNG.
    bool takePainted(int decodes, GridPtr painted, const juce::Image& cells, const juce::String& name);
    // The picture painting began from, with its own bytes, under the same condition.
    bool takeUnpainted(int decodes, GridPtr unpainted, const Saved& original);

private:
    juce::CriticalSection imageLock;
    GridPtr sourceGrid;
    // The PNG is made when first asked for, not on every move of a stroke.
    mutable juce::MemoryBlock imageBytes;
    mutable juce::Image unencodedCells;
    juce::String imageName;
    int decodes = 0;
};
