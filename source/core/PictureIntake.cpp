/*
 * Turns picture files into grids and keeps both lists side by side, the grids to be handed out and
 * the files' bytes to be saved. Decoding fills a local list and moves it in under imageLock once
 * the whole sequence has passed, so a failure changes nothing. A painted frame replaces its grid
 * at once, while its cells wait unencoded until the bytes are asked for or another frame is
 * painted or unpainted. Paint calls carry the decode count they began from, which ties them to the
 * picture they were meant for.
 */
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
    // The limit applies to sequences, so a single file passes whatever its size. The shift by 20
    // turns 33554432 bytes into the 32 MB of the message.
    if (newPictures.size() > 1 && total > maxSequenceBytes)
        return "This sequence is too large: its files take more than " +
               juce::String(static_cast<int>(maxSequenceBytes >> 20)) + " MB together.";

    std::vector<GridPtr> decoded;
    for (const auto& picture : newPictures)
    {
        // Declared sizes that would take gigabytes are refused before anything is allocated.
        const auto frames = ImageEngine::decodePictureFrames(picture.bytes.getData(), picture.bytes.getSize(),
                                                             static_cast<size_t>(maxFrames));
        // One picture that gives no frames refuses the whole sequence, and is named when there are
        // several to tell apart.
        if (frames.empty())
            return newPictures.size() > 1 ? picture.name + ": " + intakeUnsupported : intakeUnsupported;
        for (const auto& frame : frames)
            decoded.push_back(std::make_shared<const ImageEngine::Grid>(ImageEngine::makeGrid(frame)));
    }
    // Reached with an empty list of pictures; a picture without frames has already returned above.
    if (decoded.empty())
        return intakeUnsupported;
    // The limit holds for the frames of all files together: files of 40 and 30 frames make 70 and
    // are refused.
    if (decoded.size() > static_cast<size_t>(maxFrames))
        return "A sequence holds at most " + juce::String(maxFrames) + " frames; these pictures make " +
               juce::String(static_cast<int>(decoded.size())) + ".";

    // Taken after the slow decoding, so other threads wait only for the lists to be swapped.
    const juce::ScopedLock scoped(imageLock);
    grids = std::move(decoded);
    pictures = newPictures;
    // Cells still waiting belong to the picture just replaced; encoded later, they would overwrite
    // the bytes of a new one.
    unencodedCells = {};
    ++decodes;
    return {};
}

PictureIntake::GridPtr PictureIntake::grid(int frame) const
{
    const juce::ScopedLock scoped(imageLock);
    // The caller shares ownership, so its grid stays valid when a later decode or stroke replaces
    // it here.
    return juce::isPositiveAndBelow(frame, grids.size()) ? grids[static_cast<size_t>(frame)] : nullptr;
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

namespace
{
juce::MemoryBlock intakePng(const juce::Image& cells)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream png(bytes, false);
    juce::PNGImageFormat().writeImageToStream(cells, png);
    // The stream grows its block ahead of the data; flushing trims the block to the PNG's real
    // length before it is returned.
    png.flush();
    return bytes;
}
} // namespace

// The caller must hold imageLock. Fills in the bytes of the slot takePainted left empty, then
// drops the cells, so a second call does nothing.
void PictureIntake::encodePainted() const
{
    if (!unencodedCells.isValid() || unencodedFrame >= pictures.size())
        return;
    pictures[unencodedFrame].bytes = intakePng(unencodedCells);
    unencodedCells = {};
}

PictureIntake::Saved PictureIntake::saved(int index) const
{
    const juce::ScopedLock scoped(imageLock);
    encodePainted();
    return juce::isPositiveAndBelow(index, pictures.size()) ? pictures[static_cast<size_t>(index)] : Saved{};
}

bool PictureIntake::framesStandAlone() const
{
    const juce::ScopedLock scoped(imageLock);
    return pictures.size() == grids.size();
}

std::vector<PictureIntake::Saved> PictureIntake::arranged(const std::vector<int>& order) const
{
    const juce::ScopedLock scoped(imageLock);
    encodePainted();
    // With equal sizes a frame's index is also its picture's index, and the bytes can be passed on
    // as they are. One GIF of 12 frames gives 1 against 12, so frame index 4 becomes a PNG named
    // after the file with 5 added.
    const auto standAlone = pictures.size() == grids.size();
    std::vector<Saved> result;
    for (const auto index : order)
    {
        // Tested before the range check, which would drop -1 as out of range. An index listed
        // twice gives two pictures.
        if (index == newFrame)
            result.push_back({"New frame", intakePng(ImageEngine::makeCellsImage(ImageEngine::Grid::blank(
                                               ImageEngine::gridWidth, ImageEngine::gridHeight)))});
        else if (!juce::isPositiveAndBelow(index, grids.size()))
            continue;
        else if (standAlone)
            result.push_back(pictures[static_cast<size_t>(index)]);
        else
            result.push_back({pictures.front().name + " " + juce::String(index + 1),
                              intakePng(ImageEngine::makeCellsImage(*grids[static_cast<size_t>(index)]))});
    }
    return result;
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

// The caller must hold imageLock. With nothing loaded, success has a side effect: both lists get
// one empty slot, so the caller can write to frame 0.
bool PictureIntake::readyForPaint(int decodesSeen, int frame)
{
    // Only the picture painting began from, frame by frame, and one frame (or none) when there is no picture.
    if (decodesSeen != decodes || pictures.size() != grids.size() || frame < 0 ||
        (frame > 0 && static_cast<size_t>(frame) >= grids.size()))
        return false;
    if (grids.empty())
    {
        grids.resize(1);
        pictures.resize(1);
    }
    return true;
}

bool PictureIntake::takePainted(int decodesSeen, int frame, GridPtr painted, const juce::Image& cells,
                                const juce::String& name)
{
    const juce::ScopedLock scoped(imageLock);
    if (!readyForPaint(decodesSeen, frame))
        return false;
    const auto at = static_cast<size_t>(frame);
    // Another frame's cells waiting for their PNG get it before these take their place.
    if (unencodedFrame != at)
        encodePainted();
    grids[at] = std::move(painted);
    // The bytes stay empty until encodePainted fills them, so code that reads pictures for saving
    // must call it first.
    pictures[at] = Saved{name, {}};
    unencodedCells = cells;
    unencodedFrame = at;
    return true;
}

bool PictureIntake::takeUnpainted(int decodesSeen, int frame, GridPtr unpainted, const Saved& original)
{
    const juce::ScopedLock scoped(imageLock);
    if (!readyForPaint(decodesSeen, frame))
        return false;
    const auto at = static_cast<size_t>(frame);
    // Waiting cells of this same frame are dropped, as encoding them later would overwrite the
    // original's bytes put back below.
    if (unencodedFrame != at)
        encodePainted();
    else
        unencodedCells = {};
    // Unpainting a canvas that began with no picture leaves none.
    if (unpainted == nullptr && grids.size() == 1)
    {
        // Both lists are emptied together, so their sizes still match and readyForPaint accepts
        // frame 0 again.
        grids.clear();
        pictures.clear();
        return true;
    }
    grids[at] = std::move(unpainted);
    pictures[at] = original;
    return true;
}
