/*
 * Writes the processor's published mask as a PFM image, one pixel per mask cell, with the left
 * mask in red and the right in green.
 */
#include "Commands.h"

using namespace CommandLine;

int runMask(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--image", "--look", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    if (extensionOf(outFile) != ".pfm")
        fail(exitUsage, "--out must end in .pfm");

    const auto processor = processorWithPicture(options);
    const auto mask = processor->maskSnapshot().mask;
    // The snapshot can come back without a mask, and the writer below reads its size and cells
    // through this pointer.
    if (mask == nullptr)
        fail(exitFailure, "no mask was published");

    writeAtomically(outFile,
                    [&](const juce::File& temp)
                    {
                        return writePfm(temp, mask->columns, mask->rows,
                                        [&](int column, int row, float* rgb)
                                        {
                                            rgb[0] = mask->at(mask->left, column, row);
                                            rgb[1] = mask->at(mask->right, column, row);
                                            // A colour PFM holds three floats per pixel, so the
                                            // unused third one is set to zero.
                                            rgb[2] = 0.0f;
                                        });
                    });
    return 0;
}
