#include "Commands.h"

using namespace CommandLine;

int runGrid(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--image", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    const auto extension = extensionOf(outFile);
    if (extension != ".png" && extension != ".pfm")
        fail(exitUsage, "--out must end in .png or .pfm");

    const auto processor = processorWithPicture(options);
    const auto grid = processor->getMaskSnapshot().grid;
    if (grid == nullptr)
        fail(exitFailure, "no grid was published");

    writeAtomically(
        outFile,
        [&](const juce::File& temp)
        {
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

            juce::Image image(juce::Image::RGB, grid->width, grid->height, false);
            const auto toByte = [](float v)
            { return static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0f, 1.0f, v) * 255.0f)); };
            for (int y = 0; y < grid->height; ++y)
                for (int x = 0; x < grid->width; ++x)
                {
                    const auto i = grid->index(x, y);
                    image.setPixelAt(
                        x, y,
                        juce::Colour(toByte(grid->red[i]), toByte(grid->green[i]), toByte(grid->blue[i])));
                }
            return writePng(image, temp);
        });
    return 0;
}
