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
    unencodedCells = {};
    imageName = name;
    ++decodes;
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
    if (unencodedCells.isValid())
    {
        juce::MemoryOutputStream png(imageBytes, false);
        juce::PNGImageFormat().writeImageToStream(unencodedCells, png);
        png.flush();
        unencodedCells = {};
    }
    return {imageName, imageBytes};
}

int PictureIntake::decodeCount() const
{
    const juce::ScopedLock scoped(imageLock);
    return decodes;
}

bool PictureIntake::takePainted(int decodesSeen, GridPtr painted, const juce::Image& cells,
                                const juce::String& name)
{
    const juce::ScopedLock scoped(imageLock);
    if (decodesSeen != decodes)
        return false;
    sourceGrid = std::move(painted);
    imageBytes.reset();
    unencodedCells = cells;
    imageName = name;
    return true;
}

bool PictureIntake::takeUnpainted(int decodesSeen, GridPtr unpainted, const Saved& original)
{
    const juce::ScopedLock scoped(imageLock);
    if (decodesSeen != decodes)
        return false;
    sourceGrid = std::move(unpainted);
    imageBytes = original.bytes;
    unencodedCells = {};
    imageName = original.name;
    return true;
}
