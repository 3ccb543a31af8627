/*
 * Turns the command line into a filled set of options, or ends the process. One pass goes left to
 * right: options that stand alone are handled first, the others take the next argument as their
 * value, and numbers are range-checked on the way. Checks that involve several options wait until
 * the pass is over, so the order of arguments does not matter. A repeated option replaces its
 * earlier value, except that settings accumulate.
 */
#include "Lv2BenchOptions.h"

#include <cstdlib>
#include <iostream>

namespace
{
// Differs from the benchmark's 1 for an unwritten picture and 3 for a refusal, so a script can
// tell them apart.
constexpr int exitUsage = 2;

// The defaults quoted here repeat the initialisers in Lv2BenchOptions by hand; change both
// together.
const char* const usageText =
    R"(usage: tessarine_lv2_bench --uri URI [options]
       tessarine_lv2_bench --make-picture FILE.png

  --uri URI               LV2 plug-in to time; JUCE looks in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2
                          (it ignores LV2_PATH)
  --set KEY=VALUE         parameter by port symbol, parameter URI or display name; VALUE in the plug-in's
                          own units, or for a list parameter one of its labels or a step index (repeatable)
  --seconds S             length of the test signal (default 60)
  --rate HZ               sample rate (default 48000)
  --block N               block size (default 512)
  --picture FILE          Tessarine only: load this picture through the plug-in state before timing
  --repeat N              time N passes over the signal and report the fastest (default 1)
  --name NAME             name on the RESULT line (default: the URI)
  --list-params           print the parameters the host sees and exit
  --make-picture FILE     write a deterministic test picture (PNG) and exit
)";

[[noreturn]] void usageError(const juce::String& message)
{
    std::cerr << "tessarine_lv2_bench: " << message << "\n" << usageText;
    std::exit(exitUsage);
}

double numberArgument(const juce::String& option, const juce::String& text, double lowest, double highest)
{
    const auto trimmed = text.trim();
    // getDoubleValue stops at the first character it cannot use, so without this check "48k" would
    // pass as 48.
    if (!trimmed.containsOnly("0123456789.-+eE") || trimmed.isEmpty())
        usageError(option + " needs a number, not '" + text + "'");
    const auto value = trimmed.getDoubleValue();
    // Written as a negation so that NaN, which fails both comparisons, would be refused too.
    if (!(value >= lowest && value <= highest))
        usageError(option + " must lie between " + juce::String(lowest) + " and " + juce::String(highest));
    return value;
}
} // namespace

Lv2BenchOptions Lv2BenchOptions::parse(int argc, char** argv)
{
    Lv2BenchOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usageText;
            std::exit(0);
        }
        // Handled before a value is demanded, so it may be the last argument.
        if (arg == "--list-params")
        {
            options.listParams = true;
            continue;
        }
        if (i + 1 >= argc)
            usageError(arg.startsWith("--") ? arg + " needs a value" : "unexpected argument '" + arg + "'");
        // Advancing i here keeps the value from being read as an option in the next round.
        const juce::String value(argv[++i]);

        if (arg == "--uri")
            options.uri = value;
        else if (arg == "--name")
            options.name = value;
        else if (arg == "--set")
        {
            // Only the key must be non-empty; "mode=" is accepted with an empty value.
            if (!value.containsChar('=') || value.upToFirstOccurrenceOf("=", false, false).trim().isEmpty())
                usageError("--set needs KEY=VALUE, not '" + value + "'");
            // Splits at the first '=', so "a=b=c" sets a to "b=c". The order is kept, and the
            // benchmark applies settings in that order.
            options.settings.emplace_back(value.upToFirstOccurrenceOf("=", false, false).trim(),
                                          value.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else if (arg == "--seconds")
            options.seconds = numberArgument(arg, value, 0.01, 3600.0);
        else if (arg == "--rate")
            options.rate = numberArgument(arg, value, 8000.0, 384000.0);
        else if (arg == "--block")
            options.block = static_cast<int>(numberArgument(arg, value, 1.0, 16384.0));
        else if (arg == "--repeat")
            options.repeat = static_cast<int>(numberArgument(arg, value, 1.0, 100.0));
        else if (arg == "--picture")
            options.picture = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (arg == "--make-picture")
            options.makePicture = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else
            usageError("unknown option '" + arg + "'");
    }
    // Writing a test picture loads no plug-in, so only that mode goes without a URI.
    if (options.makePicture == juce::File() && options.uri.isEmpty())
        usageError("--uri is required");
    // Has to follow the loop, since --name may come before --uri.
    if (options.name.isEmpty())
        options.name = options.uri;
    return options;
}
