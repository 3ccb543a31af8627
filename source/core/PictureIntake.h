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

    // A frame, the first unless told; null past the last.
    GridPtr grid(int frame = 0) const;
    std::vector<GridPtr> frames() const;
    int frameCount() const;
    // Name and bytes of a picture, the first unless told; of every picture of a sequence.
    Saved saved(int index = 0) const;
    std::vector<Saved> savedPictures() const;
    // Whether each frame is a picture of its own (several files, or frames rearranged or painted), rather
    // than frames of one animated file.
    bool framesStandAlone() const;

    // The pictures of the sequence rearranged: order lists the frames kept, by index, in their new order, and
    // newFrame there adds a black one. Frames of one animated file become lossless PNGs of their cells.
    // Decode the result to take it.
    static constexpr int newFrame = -1;
    std::vector<Saved> arranged(const std::vector<int>& order) const;

    // Counts the pictures decoded: painting starts over from each.
    int decodeCount() const;
    // A painted frame, taken only while no picture was decoded since decodeCount gave decodes and each frame
    // stands alone; it plays at once, and its cells are saved as a lossless PNG.
    bool takePainted(int decodes, int frame, GridPtr painted, const juce::Image& cells,
                     const juce::String& name);
    // The picture painting began from, with its own bytes, under the same conditions. Null with a single
    // frame leaves no picture.
    bool takeUnpainted(int decodes, int frame, GridPtr unpainted, const Saved& original);

private:
    void encodePainted() const;
    bool readyForPaint(int decodesSeen, int frame);

    juce::CriticalSection imageLock;
    std::vector<GridPtr> grids;
    // The PNG is made when first asked for, not on every move of a stroke.
    mutable std::vector<Saved> pictures;
    mutable juce::Image unencodedCells;
    mutable size_t unencodedFrame = 0;
    int decodes = 0;
};
