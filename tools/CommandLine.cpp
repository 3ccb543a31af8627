/*
 * Shared steps of the command line: parsing options, bringing a TessarineProcessor to the state
 * they ask for, and writing results to disk. Errors end a command through fail(), which throws a
 * CommandError carrying an exit code; the functions that write files return a juce::Result
 * instead, which writeAtomically turns into such an error after removing its temporary file.
 * processorWithPicture runs the set-up steps in the order they depend on.
 */
#include "CommandLine.h"

#include "core/LookLibrary.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace CommandLine
{
// Does not return. Callers rely on that: they go on to use the pointer or number they have just
// checked, with no return after the call.
void fail(int code, const juce::String& message)
{
    throw CommandError{code, message};
}

Options parseOptions(const juce::StringArray& args, int start, const juce::StringArray& valued,
                     const juce::StringArray& flagNames)
{
    Options options;
    for (int i = start; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (flagNames.contains(arg))
        {
            options.flags.insert(arg);
            continue;
        }
        if (arg == "--set" || valued.contains(arg))
        {
            if (i + 1 >= args.size())
                fail(exitUsage, arg + " needs a value");
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes.
            const auto& next = args[++i];
            if (arg == "--set")
            {
                options.sets.add(next);
            }
            else
            {
                // values keeps the last one given and repeated keeps them all in order: --image a
                // --image b leaves "b" in the first and "a", "b" in the second.
                options.values[arg] = next;
                options.repeated[arg].add(next);
            }
            continue;
        }
        fail(exitUsage, "unknown option '" + arg + "'");
    }
    return options;
}

std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto s = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so text like "12x" ends early and is
    // refused. The finite check refuses "inf", "nan" and overflow such as 1e999.
    if (end != s.c_str() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double numberOption(const Options& options, const juce::String& name, double fallback, double minimum,
                    double maximum)
{
    const auto it = options.values.find(name);
    // The fallback is returned as it is, without the range check; both ends of the range are
    // allowed for a value the user gives.
    if (it == options.values.end())
        return fallback;
    const auto number = parseNumber(it->second);
    if (!number)
        fail(exitUsage, name + ": '" + it->second + "' is not a number");
    if (*number < minimum || *number > maximum)
        fail(exitUsage, name + ": " + it->second + " is out of range " + juce::String(minimum) + " to " +
                            juce::String(maximum));
    return *number;
}

juce::String requiredOption(const Options& options, const juce::String& name)
{
    const auto it = options.values.find(name);
    // An option given with an empty value counts as missing.
    if (it == options.values.end() || it->second.isEmpty())
        fail(exitUsage, name + " is required");
    return it->second;
}

juce::File fileArgument(const juce::String& path)
{
    // An absolute path replaces the working directory; a relative one is resolved against it.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

void checkReadable(const juce::File& file)
{
    const auto prefix = "Couldn't read " + file.getFileName() + ": ";
    // Asked before exists(), which is true for folders as well and would let one through to a less
    // helpful message.
    if (file.isDirectory())
        fail(exitFailure, prefix + "it is a folder, not a file");
    if (!file.exists())
        fail(exitFailure, prefix + "no such file");
    // Opening the file shows what exists() cannot, such as missing permission.
    juce::FileInputStream in(file);
    if (in.failedToOpen())
        fail(exitFailure, prefix + in.getStatus().getErrorMessage().toLowerCase());
}

juce::RangedAudioParameter* findParameter(TessarineProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p); ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

// Applies one ID=VALUE in real units; choices by index or text, bools as on/off/true/false/1/0.
void applySetting(TessarineProcessor& processor, const juce::String& setting)
{
    const auto eq = setting.indexOfChar('=');
    // Refuses both a missing '=' (-1) and an empty ID (0). Only the first '=' splits, so the value
    // may contain more of them.
    if (eq <= 0)
        fail(exitUsage, "--set expects ID=VALUE, got '" + setting + "'");
    const auto id = setting.substring(0, eq).trim();
    const auto text = setting.substring(eq + 1).trim();
    auto* parameter = findParameter(processor, id);
    if (parameter == nullptr)
        fail(exitUsage, "unknown parameter '" + id + "' (run 'tessarine params' for the list)");

    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
    {
        // The text is tried first, ignoring case, so a choice labelled "2" is found by its label
        // even when its index is different.
        auto index = choice->choices.indexOf(text, true);
        if (index < 0)
        {
            const auto number = parseNumber(text);
            // With four choices, 0 to 3 pass, while 1.5, -1 and 4 are refused.
            if (!number || *number != std::floor(*number) || *number < 0 || *number >= choice->choices.size())
                fail(exitUsage, id + ": '" + text + "' is not one of " +
                                    choice->choices.joinIntoString(", ") + " or an index 0 to " +
                                    juce::String(choice->choices.size() - 1));
            index = static_cast<int>(*number);
        }
        plain = static_cast<float>(index);
    }
    else if (dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr)
    {
        const auto lower = text.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "1")
            plain = 1.0f;
        else if (lower == "off" || lower == "false" || lower == "0")
            plain = 0.0f;
        else
            fail(exitUsage, id + ": '" + text + "' is not on/off/true/false/1/0");
    }
    else
    {
        const auto number = parseNumber(text);
        if (!number)
            fail(exitUsage, id + ": '" + text + "' is not a number");
        // Compared as the float the parameter holds: the range ends are floats, so 0.3 typed for an end
        // of 0.3f must not read as below it.
        plain = static_cast<float>(*number);
        const auto& range = parameter->getNormalisableRange();
        if (plain < range.start || plain > range.end)
            fail(exitUsage, id + ": " + text + " is out of range " + juce::String(range.start) + " to " +
                                juce::String(range.end));
    }
    // Each branch leaves plain in the parameter's own units, but the host call takes 0 to 1: on a
    // linear range of 0 to 10, 2.5 is sent as 0.25.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

void applySettings(TessarineProcessor& processor, const Options& options)
{
    // Applied in the order given, so the last --set for a parameter wins.
    for (const auto& s : options.sets)
        applySetting(processor, s);
}

void loadPicture(TessarineProcessor& processor, const Options& options)
{
    const auto it = options.repeated.find("--image");
    if (it == options.repeated.end() || it->second.isEmpty())
        return;
    // Several --image options make a sequence, in the order given.
    std::vector<PictureFile> pictures;
    for (const auto& given : it->second)
    {
        if (given.startsWith(builtinPrefix))
        {
            const auto name = given.fromFirstOccurrenceOf(builtinPrefix, false, false);
            // Single pictures are looked up before sequences, so a name found in both means the
            // picture.
            if (const auto bytes = LookLibrary::picture(name))
            {
                pictures.push_back({name, *bytes});
                continue;
            }
            // A built-in sequence brings all its frames, where it stands among the other --image options.
            const auto frames = LookLibrary::sequence(name);
            if (frames.empty())
                fail(exitUsage, "no built-in picture or sequence called '" + name +
                                    "' (run 'tessarine looks' for the list)");
            pictures.insert(pictures.end(), frames.begin(), frames.end());
            continue;
        }
        const auto file = fileArgument(given);
        checkReadable(file);
        PictureFile picture{file.getFileName(), {}};
        if (!file.loadFileAsData(picture.bytes))
            fail(exitFailure, "Couldn't read " + file.getFileName());
        pictures.push_back(std::move(picture));
    }
    // Handed over in one call, after each picture has been found and read, so a bad --image ends
    // the command before the processor's pictures are touched.
    const auto error = processor.loadPictures(pictures);
    if (error.isNotEmpty())
        fail(exitFailure, error);
}

namespace
{
// A state taken in part still renders; the user is told on stderr, where it cannot end up in piped output.
void tellNotice(const juce::String& source, const juce::String& notice)
{
    if (notice.isNotEmpty())
        std::fprintf(stderr, "tessarine: %s: %s\n", source.toRawUTF8(), notice.toRawUTF8());
}
} // namespace

// Restores from --look or --state and does nothing when neither is given. A refused state ends the
// command; one accepted with a notice carries on.
void restoreState(TessarineProcessor& processor, const Options& options)
{
    const auto look = options.values.find("--look");
    const auto it = options.values.find("--state");
    if (look != options.values.end())
    {
        if (it != options.values.end())
            fail(exitUsage, "--look and --state each bring every setting; give one of them");
        const auto bytes = LookLibrary().find(look->second);
        if (!bytes)
            fail(exitFailure, "no look called '" + look->second + "' (run 'tessarine looks' for the list)");
        const auto restored = processor.restoreState(bytes->getData(), static_cast<int>(bytes->getSize()));
        if (!restored)
            fail(exitFailure, look->second + " is not a Tessarine look, or it is damaged");
        tellNotice(look->second, restored.notice);
        return;
    }
    if (it == options.values.end())
        return;
    const auto file = fileArgument(it->second);
    checkReadable(file);
    // restoreState takes its size as an int, so the cast below would mangle anything larger.
    if (file.getSize() > std::numeric_limits<int>::max())
        fail(exitFailure, file.getFileName() + " is not a Tessarine state file: far too large");
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        fail(exitFailure, "Couldn't read " + file.getFileName());
    // Exactly the check a host's restore goes through, so a damaged file is refused before JUCE parses it.
    const auto restored = processor.restoreState(bytes.getData(), static_cast<int>(bytes.getSize()));
    if (!restored)
        fail(exitFailure, file.getFileName() + " is not a Tessarine state file, or it is damaged");
    tellNotice(file.getFileName(), restored.notice);
}

void waitForMask(const TessarineProcessor& processor)
{
    if (!processor.waitForMask(maskWaitMs))
        fail(exitFailure, "the picture was not ready in time");
}

// Has write fill a sibling of the target, out.wav going first to .out.wav.partial, and moves it
// into place only on success. A failed write therefore leaves an existing target as it was. Being
// in the same folder normally keeps the move within one file system.
void writeAtomically(const juce::File& target, const std::function<juce::Result(const juce::File&)>& write)
{
    if (!target.getParentDirectory().isDirectory())
        fail(exitFailure, "Couldn't write " + target.getFullPathName() + ": no such folder");
    const auto temp = target.getSiblingFile("." + target.getFileName() + ".partial");
    // An interrupted run may have left one behind.
    temp.deleteFile();
    auto result = juce::Result::ok();
    try
    {
        result = write(temp);
    }
    catch (...)
    {
        // write may itself call fail, so the partial file is removed before the error travels on.
        temp.deleteFile();
        throw;
    }
    if (result.wasOk() && !temp.moveFileTo(target))
        result = juce::Result::fail("couldn't move it into place");
    if (result.failed())
    {
        temp.deleteFile();
        fail(exitFailure, "Couldn't write " + target.getFullPathName() + ": " + result.getErrorMessage());
    }
}

juce::Result writeBytes(const juce::File& file, const juce::MemoryBlock& bytes)
{
    CheckedFileStream out(file);
    // The result can be ignored: the stream keeps its first failure and close returns it.
    out.write(bytes.getData(), bytes.getSize());
    return out.close();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    // Fields not set here stay empty, so a reader sees no time signature or sample position.
    PositionInfo info;
    info.setBpm(bpm);
    info.setPpqPosition(ppq);
    info.setIsPlaying(playing);
    return info;
}

juce::Image gridImage(const ImageEngine::Grid& grid)
{
    // The pixels start uncleared, which is fine because the loops set each one.
    juce::Image image(juce::Image::RGB, grid.width, grid.height, false);
    // Clamping comes first, since a value above 1 would wrap in the byte: 1.2 becomes 255, and 0.5
    // gives 127.5, which rounds to 128.
    const auto toByte = [](float v)
    { return static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0f, 1.0f, v) * 255.0f)); };
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
        {
            const auto i = grid.index(x, y);
            image.setPixelAt(x, y,
                             juce::Colour(toByte(grid.red[i]), toByte(grid.green[i]), toByte(grid.blue[i])));
        }
    return image;
}

juce::Result writePng(const juce::Image& image, const juce::File& file)
{
    CheckedFileStream out(file);
    // The encoder is blamed only while the stream is still good; otherwise close returns the
    // system's reason.
    if (!juce::PNGImageFormat().writeImageToStream(image, out) && out.ok())
        return juce::Result::fail("the PNG encoder failed");
    return out.close();
}

std::unique_ptr<TessarineProcessor> processorWithPicture(const Options& options)
{
    auto processor = std::make_unique<TessarineProcessor>();
    // --image is needed only without --look; with a look it is optional, and loadPicture then
    // returns without loading.
    if (options.values.count("--look") == 0)
        requiredOption(options, "--image");
    // The state comes first because it brings every setting and would overwrite what --set had
    // changed. The wait comes last, once the pictures are loaded, so callers get a processor that
    // is ready to use.
    restoreState(*processor, options);
    applySettings(*processor, options);
    loadPicture(*processor, options);
    waitForMask(*processor);
    return processor;
}

// Portable Float Map: three float channels, little-endian, rows stored bottom-up.
juce::Result writePfm(const juce::File& file, int width, int height,
                      const std::function<void(int, int, float*)>& pixel)
{
    CheckedFileStream out(file);
    // The minus sign in -1.0 marks the data as little-endian, which is how writeFloat stores it on
    // any platform. The null line ending keeps the bare newlines the header needs.
    out.writeText("PF\n" + juce::String(width) + " " + juce::String(height) + "\n-1.0\n", false, false,
                  nullptr);
    // Rows go out in the order they are asked for, so pixel must treat row 0 as the bottom of the
    // picture. A failed stream stops the loop at the next row.
    for (int row = 0; out.ok() && row < height; ++row)
    {
        for (int x = 0; x < width; ++x)
        {
            float rgb[3];
            pixel(x, row, rgb);
            for (const auto v : rgb)
                out.writeFloat(v);
        }
    }
    return out.close();
}

juce::String extensionOf(const juce::File& file)
{
    // Keeps the dot: "A.WAV" gives ".wav".
    return file.getFileExtension().toLowerCase();
}

} // namespace CommandLine
