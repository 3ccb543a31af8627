#pragma once

#include "PictureFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// The saved state: a "TessarineState" tree holding its format version, the parameter tree and, when a
// picture is loaded, its name and file bytes (and those of a sequence's further pictures), written with
// JUCE's binary value-tree format.
class StateCodec
{
public:
    using Picture = PictureFile;

    // The first picture where a single picture always was; the further pictures of a sequence after it.
    static juce::MemoryBlock write(const juce::ValueTree& parameters, const std::vector<Picture>& pictures);

    // The state's tree, or an invalid tree when the bytes are not a whole, well-formed state whose stored
    // parameter values (in the child of parametersType) are all finite numbers.
    static juce::ValueTree read(const void* data, int sizeInBytes, const juce::Identifier& parametersType);

    // The picture a read state holds (null and empty when it holds none).
    static const juce::MemoryBlock* imageBytes(const juce::ValueTree& state);
    static juce::String imageName(const juce::ValueTree& state);
    // Every picture of the sequence a read state holds, the first included; empty when it holds none.
    static std::vector<Picture> pictures(const juce::ValueTree& state);
};
