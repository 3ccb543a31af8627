#pragma once

// What every command of the command-line renderer shares: options, errors, settings, safe file writes.
#include "core/TessarineProcessor.h"

#include "CheckedFileStream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace CommandLine
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int maskWaitMs = 20000;

// A failure that ends the command: one line on stderr and an exit code.
struct CommandError
{
    int code;
    juce::String message;
};

[[noreturn]] void fail(int code, const juce::String& message);

struct Options
{
    juce::StringArray sets;
    std::map<juce::String, juce::String> values;        // the last of each
    std::map<juce::String, juce::StringArray> repeated; // all of each, in order
    std::set<juce::String> flags;
};

// Splits the arguments after the command into repeatable --set values, single-valued options and flags.
Options parseOptions(const juce::StringArray& args, int start, const juce::StringArray& valued,
                     const juce::StringArray& flagNames);

std::optional<double> parseNumber(const juce::String& text);
double numberOption(const Options& options, const juce::String& name, double fallback, double minimum,
                    double maximum);
juce::String requiredOption(const Options& options, const juce::String& name);
juce::File fileArgument(const juce::String& path);
// Fails with the reason (no such file, a folder, no permission) unless the file can be opened for reading.
void checkReadable(const juce::File& file);
juce::String extensionOf(const juce::File& file);

// Applies every --set ID=VALUE in real units; choices by index or text, bools as on/off/true/false/1/0.
void applySettings(TessarineProcessor& processor, const Options& options);
// --image FILE or --image builtin:NAME, and --state FILE or --look NAME|FILE, when given.
constexpr const char* builtinPrefix = "builtin:";
void loadPicture(TessarineProcessor& processor, const Options& options);
void restoreState(TessarineProcessor& processor, const Options& options);
void waitForMask(const TessarineProcessor& processor);

// A processor with the --look, the --set values and the --image (one of --look and --image is required),
// its mask published.
std::unique_ptr<TessarineProcessor> processorWithPicture(const Options& options);

// Writes through a temporary file beside the target, so a failure never leaves a partial output; a failed
// write ends the command with its reason.
void writeAtomically(const juce::File& target, const std::function<juce::Result(const juce::File&)>& write);

// Each reports the first failed write, flush or close.
juce::Result writeBytes(const juce::File& file, const juce::MemoryBlock& bytes);
juce::Result writePng(const juce::Image& image, const juce::File& file);
// The grid as a picture, one pixel per cell.
juce::Image gridImage(const ImageEngine::Grid& grid);

// Portable Float Map: three float channels, little-endian, rows stored bottom-up.
juce::Result writePfm(const juce::File& file, int width, int height,
                      const std::function<void(int, int, float*)>& pixel);

class PlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override;
};

// Runs a whole command line (used by commands that chain others).
int run(const juce::StringArray& args);
} // namespace CommandLine
