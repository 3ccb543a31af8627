#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The saved state: a "TessarineState" tree holding its format version, the parameter tree and, when a
// picture is loaded, its name and file bytes, written with JUCE's binary value-tree format.
class StateCodec
{
public:
    static juce::MemoryBlock write(const juce::ValueTree& parameters, const juce::String& imageName,
                                   const juce::MemoryBlock& imageBytes);

    // The state's tree, or an invalid tree when the bytes are not a whole, well-formed state whose stored
    // parameter values (in the child of parametersType) are all finite numbers.
    static juce::ValueTree read(const void* data, int sizeInBytes, const juce::Identifier& parametersType);

    // The picture a read state holds (null and empty when it holds none).
    static const juce::MemoryBlock* imageBytes(const juce::ValueTree& state);
    static juce::String imageName(const juce::ValueTree& state);
};
