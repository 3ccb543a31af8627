/*
 * Builds a processor from the command-line options, applying restored state, settings and picture
 * in that order, then writes the state it reports to --out.
 */
#include "Commands.h"

using namespace CommandLine;

int runState(const juce::StringArray& args)
{
    // args[1] is the command, so "save" sits at index 2 and options start at 3.
    if (args.size() < 3 || args[2] != "save")
        fail(exitUsage, "state expects 'save'");
    const auto options = parseOptions(args, 3, {"--image", "--look", "--state", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));

    TessarineProcessor processor;
    restoreState(processor, options);
    applySettings(processor, options);
    loadPicture(processor, options);
    waitForMask(processor);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    writeAtomically(outFile, [&](const juce::File& temp) { return writeBytes(temp, state); });
    return 0;
}
