#include "PictureIntake.h"

#include "image/GridConversion.h"
#include "image/PictureDecoder.h"

juce::String PictureIntake::decode(const juce::MemoryBlock& bytes, const juce::String& name)
{
    // Declared sizes that would take gigabytes are refused before anything is allocated.
    const auto picture = ImageEngine::decodePicture(bytes.getData(), bytes.getSize());
    if (!picture.isValid())
        return "Unsupported image. Use PNG, JPEG or GIF.";

    auto decoded = std::make_shared<const ImageEngine::Grid>(ImageEngine::makeGrid(picture));
    const juce::ScopedLock scoped(imageLock);
    sourceGrid = std::move(decoded);
    imageBytes = bytes;
    imageName = name;
    return {};
}

PictureIntake::GridPtr PictureIntake::grid() const
{
    const juce::ScopedLock scoped(imageLock);
    return sourceGrid;
}

PictureIntake::Saved PictureIntake::saved() const
{
    const juce::ScopedLock scoped(imageLock);
    return {imageName, imageBytes};
}
