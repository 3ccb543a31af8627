// Picture bytes from anywhere (dropped files, restored sessions) go through the decoder: whatever they are,
// it must refuse them or hand back a picture within the agreed size that turns into a proper grid and mask,
// and animation frames that agree with that picture.
#include "image/GridConversion.h"
#include "image/PictureDecoder.h"
#include "support/ImageComparison.h"
#include "FailOnPurpose.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "fuzz_decode_image: %s\n", what);
        std::abort();
    }
}

bool inUnitRange(const std::vector<float>& plane, size_t expectedSize)
{
    if (plane.size() != expectedSize)
        return false;
    for (const auto v : plane)
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoding creates JUCE's shared caches, its typefaces among them, which only JUCE's shutdown deletes.
    // The fuzzing thread's own objects are destroyed at exit before JUCE's leak detectors count what is left.
    thread_local const juce::ScopedJuceInitialiser_GUI initialiser;
    const auto picture = ImageEngine::decodePicture(data, size);
    const auto frames = ImageEngine::decodePictureFrames(data, size, 8);
    require(frames.empty() != picture.isValid(), "frames where there is no picture, or none where there is");
    require(frames.empty() || TestImages::samePixels(frames.front(), picture),
            "first frame differs from the picture");
    for (const auto& frame : frames)
        require(frame.getBounds() == picture.getBounds(), "frame of another size than the picture");
    if (!picture.isValid())
        return 0;

    const auto w = picture.getWidth();
    const auto h = picture.getHeight();
    require(w > 0 && h > 0 && w <= ImageEngine::maxPictureSide && h <= ImageEngine::maxPictureSide &&
                static_cast<long long>(w) * h <= ImageEngine::maxPicturePixels,
            "decoded a picture beyond the agreed size");

    const auto grid = ImageEngine::makeGrid(picture);
    const auto cells = static_cast<size_t>(ImageEngine::gridWidth) * ImageEngine::gridHeight;
    require(grid.width == ImageEngine::gridWidth && grid.height == ImageEngine::gridHeight,
            "grid of the wrong size");
    require(inUnitRange(grid.red, cells) && inUnitRange(grid.green, cells) && inUnitRange(grid.blue, cells),
            "grid value outside [0, 1]");

    const auto mask = ImageEngine::makeMask(grid);
    require(mask.columns == grid.width && mask.rows == grid.height, "mask of the wrong size");
    require(inUnitRange(mask.left, cells) && inUnitRange(mask.right, cells), "mask gain outside [0, 1]");
    require(!failOnPurpose(), "failing on purpose (TESSARINE_FUZZ_FAIL is set)");
    return 0;
}
