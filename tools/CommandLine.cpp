#include "CommandLine.h"

#include <cmath>

namespace CommandLine
{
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
            const auto& next = args[++i];
            if (arg == "--set")
                options.sets.add(next);
            else
                options.values[arg] = next;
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
    if (end != s.c_str() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double numberOption(const Options& options, const juce::String& name, double fallback, double minimum,
                    double maximum)
{
    const auto it = options.values.find(name);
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
    if (it == options.values.end() || it->second.isEmpty())
        fail(exitUsage, name + " is required");
    return it->second;
}

juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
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
    if (eq <= 0)
        fail(exitUsage, "--set expects ID=VALUE, got '" + setting + "'");
    const auto id = setting.substring(0, eq).trim();
    const auto text = setting.substring(eq + 1).trim();
    auto* parameter = findParameter(processor, id);
    if (parameter == nullptr)
        fail(exitUsage, "unknown parameter '" + id + "'");

    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
    {
        auto index = choice->choices.indexOf(text, true);
        if (index < 0)
        {
            const auto number = parseNumber(text);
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
        const auto& range = parameter->getNormalisableRange();
        if (*number < range.start || *number > range.end)
            fail(exitUsage, id + ": " + text + " is out of range " + juce::String(range.start) + " to " +
                                juce::String(range.end));
        plain = static_cast<float>(*number);
    }
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

void applySettings(TessarineProcessor& processor, const Options& options)
{
    for (const auto& s : options.sets)
        applySetting(processor, s);
}

void loadPicture(TessarineProcessor& processor, const Options& options)
{
    const auto it = options.values.find("--image");
    if (it == options.values.end())
        return;
    const auto error = processor.loadImageFile(fileArgument(it->second));
    if (error.isNotEmpty())
        fail(exitFailure, error);
}

void restoreState(TessarineProcessor& processor, const Options& options)
{
    const auto it = options.values.find("--state");
    if (it == options.values.end())
        return;
    const auto file = fileArgument(it->second);
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        fail(exitFailure, "Couldn't read " + file.getFileName());
    const auto tree = juce::ValueTree::readFromData(bytes.getData(), bytes.getSize());
    if (tree.getType().toString() != "TessarineState")
        fail(exitFailure, file.getFileName() + " is not a Tessarine state file");
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
}

void waitForMask(const TessarineProcessor& processor)
{
    if (!processor.waitForMask(maskWaitMs))
        fail(exitFailure, "the picture was not ready in time");
}


void writeAtomically(const juce::File& target, const std::function<bool(const juce::File&)>& write)
{
    if (!target.getParentDirectory().isDirectory())
        fail(exitFailure, "Couldn't write " + target.getFullPathName() + ": no such folder");
    const auto temp = target.getSiblingFile("." + target.getFileName() + ".partial");
    temp.deleteFile();
    bool ok = false;
    try
    {
        ok = write(temp);
    }
    catch (...)
    {
        temp.deleteFile();
        throw;
    }
    if (!ok || !temp.moveFileTo(target))
    {
        temp.deleteFile();
        fail(exitFailure, "Couldn't write " + target.getFullPathName());
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm(bpm);
    info.setPpqPosition(ppq);
    info.setIsPlaying(playing);
    return info;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out) && out.getStatus().wasOk();
}

std::unique_ptr<TessarineProcessor> processorWithPicture(const Options& options)
{
    auto processor = std::make_unique<TessarineProcessor>();
    applySettings(*processor, options);
    requiredOption(options, "--image");
    loadPicture(*processor, options);
    waitForMask(*processor);
    return processor;
}

// Portable Float Map: three float channels, little-endian, rows stored bottom-up.
bool writePfm(const juce::File& file, int width, int height,
              const std::function<void(int, int, float*)>& pixel)
{
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    out.writeText("PF\n" + juce::String(width) + " " + juce::String(height) + "\n-1.0\n", false, false,
                  nullptr);
    for (int row = 0; row < height; ++row)
    {
        for (int x = 0; x < width; ++x)
        {
            float rgb[3];
            pixel(x, row, rgb);
            for (const auto v : rgb)
                out.writeFloat(v);
        }
    }
    out.flush();
    return out.getStatus().wasOk();
}

juce::String extensionOf(const juce::File& file)
{
    return file.getFileExtension().toLowerCase();
}

} // namespace CommandLine
