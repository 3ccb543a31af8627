/*
 * Packs the parameters and pictures into one binary value tree and unpacks them again. Writing
 * puts the first picture on the root and the others in a child tree, and pictures joins them in
 * the same order. Reading checks the raw structure before JUCE parses it, then the root's type, an
 * exact round trip and the parameter values; a failure at any step gives an invalid tree.
 */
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
const juce::Identifier morePicturesType{"morePictures"};
const juce::Identifier pictureType{"picture"};
} // namespace

juce::MemoryBlock StateCodec::write(const juce::ValueTree& parameters, const std::vector<Picture>& pictures)
{
    juce::ValueTree root(stateType);
    StateRevisions::markCurrent(root);
    // A ValueTree refers to shared data and can have only one parent, so the caller must pass a
    // tree that has none, such as a copy.
    root.appendChild(parameters, nullptr);
    if (!pictures.empty() && !pictures.front().bytes.isEmpty())
    {
        root.setProperty(imageNameProperty, pictures.front().name, nullptr);
        root.setProperty(imageDataProperty, pictures.front().bytes, nullptr);
    }
    if (pictures.size() > 1)
    {
        juce::ValueTree more(morePicturesType);
        for (size_t i = 1; i < pictures.size(); ++i)
            more.appendChild(juce::ValueTree(pictureType, {{imageNameProperty, pictures[i].name},
                                                           {imageDataProperty, pictures[i].bytes}}),
                             nullptr);
        root.appendChild(more, nullptr);
    }
    juce::MemoryBlock destination;
    {
        // The inner scope ends the stream before the block is returned; its destructor trims the
        // block to the bytes written.
        juce::MemoryOutputStream stream(destination, false);
        root.writeToStream(stream);
    }
    return destination;
}

juce::ValueTree StateCodec::read(const void* data, int sizeInBytes, const juce::Identifier& parametersType)
{
    // The sign is checked before the cast, which would turn -1 into a huge size.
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
    // Sizes are compared first, so memcmp stays within both buffers.
    if (rewritten.getDataSize() != static_cast<size_t>(sizeInBytes) ||
        std::memcmp(rewritten.getData(), data, static_cast<size_t>(sizeInBytes)) != 0)
        return {};

    // A stored value that is not a finite number would reach the audio path as NaN: refuse the whole state.
    for (const auto& child : root.getChildWithName(parametersType))
        if (!std::isfinite(static_cast<double>(child.getProperty("value"))))
            return {};
    // A state without a parametersType child gets here too, since the loop above then has nothing
    // to check.
    return root;
}

const juce::MemoryBlock* StateCodec::imageBytes(const juce::ValueTree& state)
{
    // The pointer leads into the tree's own property, so it is good only while the tree keeps that
    // value. A property that is missing or not binary gives null.
    return state.getProperty(imageDataProperty).getBinaryData();
}

juce::String StateCodec::imageName(const juce::ValueTree& state)
{
    return state.getProperty(imageNameProperty).toString();
}

std::vector<StateCodec::Picture> StateCodec::pictures(const juce::ValueTree& state)
{
    std::vector<Picture> all;
    const auto* first = imageBytes(state);
    if (first == nullptr)
        return all;
    all.push_back({imageName(state), *first});
    // An entry without binary data is skipped, and those after it are still read.
    for (const auto& more : state.getChildWithName(morePicturesType))
        if (const auto* bytes = more.getProperty(imageDataProperty).getBinaryData(); bytes != nullptr)
            all.push_back({more.getProperty(imageNameProperty).toString(), *bytes});
    return all;
}
