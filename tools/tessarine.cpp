// tessarine: command-line renderer built on the plug-in's own processor.
#include "Commands.h"

#include <csignal>
#include <iostream>
#include <new>

int CommandLine::run(const juce::StringArray& args)
{
    // The size test comes first because it guards every args[1] below; with no command the usage
    // text is still printed, but the exit code is exitUsage.
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h")
    {
        std::cout << usageText();
        return args.size() < 2 ? exitUsage : 0;
    }
    if (args[1] == "--man")
    {
        std::cout << manPage();
        return 0;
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
        // Looked for anywhere in the arguments before the command parses them, so help works even
        // when required options are absent.
        if (args.contains("--help") || args.contains("-h"))
        {
            std::cout << commandHelp(command);
            return 0;
        }
        return command.run(args);
    }
    // No return statement follows, so fail must not come back to its caller.
    fail(exitUsage, "unknown command '" + args[1] + "'");
}

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, which is reported, instead of killing us.
    // Windows has no such signal.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Lives until main ends, so whatever a command builds on its stack is destroyed before JUCE
    // shuts down.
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
        // bad_alloc derives from std::exception, so its handler has to come first; both end in
        // exitFailure below.
        std::cerr << "tessarine: out of memory" << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "tessarine: " << error.what() << std::endl;
    }
    return CommandLine::exitFailure;
}
