#include "StateCodec.h"

#include "StateRevisions.h"
#include "StateStreamCheck.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier stateType{"TessarineState"};
const juce::Identifier imageNameProperty{"imageName"};
const juce::Identifier imageDataProperty{"imageData"};
} // namespace

juce::MemoryBlock StateCodec::write(const juce::ValueTree& parameters, const juce::String& imageName,
                                    const juce::MemoryBlock& imageBytes)
{
    juce::ValueTree root(stateType);
    StateRevisions::markCurrent(root);
    root.appendChild(parameters, nullptr);
    if (!imageBytes.isEmpty())
    {
        root.setProperty(imageNameProperty, imageName, nullptr);
        root.setProperty(imageDataProperty, imageBytes, nullptr);
    }
    juce::MemoryBlock destination;
    {
        juce::MemoryOutputStream stream(destination, false);
        root.writeToStream(stream);
    }
    return destination;
}

juce::ValueTree StateCodec::read(const void* data, int sizeInBytes, const juce::Identifier& parametersType)
{
    if (data == nullptr || sizeInBytes <= 0 ||
        !StateStreamCheck::isWellFormed(data, static_cast<size_t>(sizeInBytes)))
        return {};

    const auto root = juce::ValueTree::readFromData(data, static_cast<size_t>(sizeInBytes));
    if (!root.isValid() || root.getType() != stateType)
        return {};

    // The stream format has no length or checksum: a cut-off state still parses, with the missing values
    // read as zeros. Only a state that writes back to exactly the bytes handed in is complete.
    juce::MemoryOutputStream rewritten(static_cast<size_t>(sizeInBytes));
    root.writeToStream(rewritten);
    if (rewritten.getDataSize() != static_cast<size_t>(sizeInBytes) ||
        std::memcmp(rewritten.getData(), data, static_cast<size_t>(sizeInBytes)) != 0)
        return {};

    // A stored value that is not a finite number would reach the audio path as NaN: refuse the whole state.
    for (const auto& child : root.getChildWithName(parametersType))
        if (!std::isfinite(static_cast<double>(child.getProperty("value"))))
            return {};
    return root;
}

const juce::MemoryBlock* StateCodec::imageBytes(const juce::ValueTree& state)
{
    return state.getProperty(imageDataProperty).getBinaryData();
}

juce::String StateCodec::imageName(const juce::ValueTree& state)
{
    return state.getProperty(imageNameProperty).toString();
}
