#include "PictureIntake.h"

#include "image/GridConversion.h"
#include "image/PictureDecoder.h"

namespace
{
const juce::String intakeUnsupported = "Unsupported image. Use PNG, JPEG or GIF.";
} // namespace

juce::String PictureIntake::decode(const juce::MemoryBlock& bytes, const juce::String& name)
{
    return decode(std::vector<Saved>{{name, bytes}});
}

juce::String PictureIntake::decode(const std::vector<Saved>& newPictures)
{
    size_t total = 0;
    for (const auto& picture : newPictures)
        total += picture.bytes.getSize();
    if (newPictures.size() > 1 && total > maxSequenceBytes)
        return "This sequence is too large: its files take more than " +
               juce::String(static_cast<int>(maxSequenceBytes >> 20)) + " MB together.";

    std::vector<GridPtr> decoded;
    for (const auto& picture : newPictures)
    {
        // Declared sizes that would take gigabytes are refused before anything is allocated.
        const auto frames = ImageEngine::decodePictureFrames(picture.bytes.getData(), picture.bytes.getSize(),
                                                             static_cast<size_t>(maxFrames));
        if (frames.empty())
            return newPictures.size() > 1 ? picture.name + ": " + intakeUnsupported : intakeUnsupported;
        for (const auto& frame : frames)
            decoded.push_back(std::make_shared<const ImageEngine::Grid>(ImageEngine::makeGrid(frame)));
    }
    if (decoded.empty())
        return intakeUnsupported;
    if (decoded.size() > static_cast<size_t>(maxFrames))
        return "A sequence holds at most " + juce::String(maxFrames) + " frames; these pictures make " +
               juce::String(static_cast<int>(decoded.size())) + ".";

    const juce::ScopedLock scoped(imageLock);
    grids = std::move(decoded);
    pictures = newPictures;
    unencodedCells = {};
    ++decodes;
    return {};
}

PictureIntake::GridPtr PictureIntake::grid() const
{
    const juce::ScopedLock scoped(imageLock);
    return grids.empty() ? nullptr : grids.front();
}

std::vector<PictureIntake::GridPtr> PictureIntake::frames() const
{
    const juce::ScopedLock scoped(imageLock);
    return grids;
}

int PictureIntake::frameCount() const
{
    const juce::ScopedLock scoped(imageLock);
    return static_cast<int>(grids.size());
}

void PictureIntake::encodePainted() const
{
    if (!unencodedCells.isValid() || pictures.empty())
        return;
    juce::MemoryOutputStream png(pictures.front().bytes, false);
    juce::PNGImageFormat().writeImageToStream(unencodedCells, png);
    png.flush();
    unencodedCells = {};
}

PictureIntake::Saved PictureIntake::saved() const
{
    const juce::ScopedLock scoped(imageLock);
    encodePainted();
    return pictures.empty() ? Saved{} : pictures.front();
}

std::vector<PictureIntake::Saved> PictureIntake::savedPictures() const
{
    const juce::ScopedLock scoped(imageLock);
    encodePainted();
    return pictures;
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
    if (decodesSeen != decodes || grids.size() > 1)
        return false;
    grids = {std::move(painted)};
    pictures = {Saved{name, {}}};
    unencodedCells = cells;
    return true;
}

bool PictureIntake::takeUnpainted(int decodesSeen, GridPtr unpainted, const Saved& original)
{
    const juce::ScopedLock scoped(imageLock);
    if (decodesSeen != decodes || grids.size() > 1)
        return false;
    grids.clear();
    pictures.clear();
    if (unpainted != nullptr)
    {
        grids.push_back(std::move(unpainted));
        pictures.push_back(original);
    }
    unencodedCells = {};
    return true;
}
