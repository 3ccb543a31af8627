// tessarine: command-line renderer built on the plug-in's own processor.
#include "Commands.h"

#include <csignal>
#include <iostream>
#include <new>

const std::vector<Command>& allCommands()
{
    static const std::vector<Command> commands{
        {"params", "tessarine params [--json]", "list the parameters", runParams},
        {"render",
         "tessarine render --in FILE --out FILE.wav|.aiff|.flac [--bits 16|24|32f] [--no-dither]\n"
         "                 [--look NAME|FILE] [--state FILE] [--set ID=VALUE]... [--image "
         "FILE|builtin:NAME]\n"
         "                 [--bpm N] [--ppq-start Q]\n"
         "                 [--stopped] [--block N] [--no-compensate] [--tail SECONDS|auto]\n"
         "tessarine render --in FILE|FOLDER... --out-dir DIR [--format wav|aiff|flac] [--jobs N] [...]",
         "process an audio file, or many with the same settings", runRender},
        {"grid",
         "tessarine grid --image FILE|builtin:NAME|--look NAME [--set ID=VALUE]... --out FILE.png|FILE.pfm",
         "write the processed picture grid", runGrid},
        {"mask", "tessarine mask --image FILE|builtin:NAME|--look NAME [--set ID=VALUE]... --out FILE.pfm",
         "write the two-channel mask", runMask},
        {"state", "tessarine state save --out FILE [--look NAME|FILE] [--image FILE] [--set ID=VALUE]...",
         "write a look (settings and picture) as a host saves it", runState},
        {"looks", "tessarine looks [--json] [--sheet FILE.png]",
         "list the factory looks, your looks and the built-in pictures (or draw the factory looks)",
         runLooks},
        {"demo", "tessarine demo --out-dir DIR [--seconds N]", "render the built-in demo", runDemo},
        {"snapshot",
         "tessarine snapshot --out FILE.png [--look NAME|FILE] [--image FILE] [--state FILE] [--set "
         "ID=VALUE]...\n"
         "                   [--size WxH] [--scale S] [--feed SECONDS]",
         "draw the editor to a PNG", runSnapshot},
    };
    return commands;
}

namespace
{
void printUsage()
{
    std::cout << "usage:\n";
    std::cout << "  tessarine --version\n";
    for (const auto& command : allCommands())
        std::cout << "  " << command.usage << "\n";
}
} // namespace

int CommandLine::run(const juce::StringArray& args)
{
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h")
    {
        printUsage();
        return args.size() < 2 ? exitUsage : 0;
    }
    if (args[1] == "--version")
    {
        std::cout << "tessarine " << JucePlugin_VersionString << "\n";
        return 0;
    }
    for (const auto& command : allCommands())
    {
        if (args[1] != command.name)
            continue;
        if (args.contains("--help") || args.contains("-h"))
        {
            std::cout << "usage: " << command.usage << "\n" << command.summary << "\n";
            return 0;
        }
        return command.run(args);
    }
    fail(exitUsage, "unknown command '" + args[1] + "'");
}

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, which is reported, instead of killing us.
    // Windows has no such signal.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    try
    {
        return CommandLine::run(args);
    }
    catch (const CommandLine::CommandError& error)
    {
        std::cerr << "tessarine: " << error.message << std::endl;
        if (error.code == CommandLine::exitUsage)
            std::cerr << "run 'tessarine --help' for usage" << std::endl;
        return error.code;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "tessarine: out of memory" << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "tessarine: " << error.what() << std::endl;
    }
    return CommandLine::exitFailure;
}
