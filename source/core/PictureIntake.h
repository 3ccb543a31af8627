#pragma once

#include "PictureFile.h"
#include "image/Grid.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// The loaded picture: the files' bytes and names as they are saved with the session, and the grids decoded
// from them. A picture is a sequence of frames: every frame of an animated GIF, or several pictures taken
// together in order; a still picture is a sequence of one. A picture that does not decode leaves the one
// before in place.
class PictureIntake
{
public:
    using GridPtr = std::shared_ptr<const ImageEngine::Grid>;

    using Saved = PictureFile;

    // The most frames a sequence holds, and the most bytes its files may take in a saved state.
    static constexpr int maxFrames = 64;
    static constexpr size_t maxSequenceBytes = 32u * 1024u * 1024u;

    // Empty on success, otherwise the text to show the user.
    juce::String decode(const juce::MemoryBlock& bytes, const juce::String& name);
    // Several pictures as one sequence, their frames in the order given.
    juce::String decode(const std::vector<Saved>& pictures);

    // The first frame.
    GridPtr grid() const;
    std::vector<GridPtr> frames() const;
    int frameCount() const;
    // Name and bytes of the first picture; of every picture of a sequence.
    Saved saved() const;
    std::vector<Saved> savedPictures() const;

    // Counts the pictures decoded: painting starts over from each.
    int decodeCount() const;
    // A painted picture, taken only while no picture was decoded since decodeCount gave decodes; it plays
    // at once, and its cells are saved as a lossless PNG.
    bool takePainted(int decodes, GridPtr painted, const juce::Image& cells, const juce::String& name);
    // The picture painting began from, with its own bytes, under the same condition.
    bool takeUnpainted(int decodes, GridPtr unpainted, const Saved& original);

private:
    void encodePainted() const;

    juce::CriticalSection imageLock;
    std::vector<GridPtr> grids;
    // The PNG is made when first asked for, not on every move of a stroke.
    mutable std::vector<Saved> pictures;
    mutable juce::Image unencodedCells;
    int decodes = 0;
};
