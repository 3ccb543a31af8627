/*
 * Writes the processed picture grid to a file, as a PNG or as exact float values. The extension of
 * --out picks the format and is checked before a processor is built, so a wrong one ends at once
 * with the usage exit code. The grid comes from the processor's published mask snapshot.
 */
#include "Commands.h"

using namespace CommandLine;

int runGrid(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--image", "--look", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    const auto extension = extensionOf(outFile);
    if (extension != ".png" && extension != ".pfm")
        fail(exitUsage, "--out must end in .png or .pfm");

    const auto processor = processorWithPicture(options);
    const auto grid = processor->maskSnapshot().grid;
    if (grid == nullptr)
        fail(exitFailure, "no grid was published");

    writeAtomically(outFile,
                    [&](const juce::File& temp)
                    {
                        // PFM stores rows bottom-up while the grid counts from the top, hence the
                        // flip: with 64 rows, stored row 0 reads grid row 63 and stored row 63
                        // reads grid row 0.
                        if (extension == ".pfm")
                            return writePfm(temp, grid->width, grid->height,
                                            [&](int x, int row, float* rgb)
                                            {
                                                // First stored row is the bottom of the picture.
                                                const auto i = grid->index(x, grid->height - 1 - row);
                                                rgb[0] = grid->red[i];
                                                rgb[1] = grid->green[i];
                                                rgb[2] = grid->blue[i];
                                            });

                        return writePng(gridImage(*grid), temp);
                    });
    return 0;
}
