// tessarine: command-line renderer built on the plug-in's own processor.
#include "core/Parameters.h"
#include "core/TessarineProcessor.h"
#include "DemoData.h"
#include "DemoSignal.h"
#include "Spectrogram.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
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

[[noreturn]] void fail(int code, const juce::String& message)
{
    throw CommandError{code, message};
}

const char* usageText = R"(usage:
  tessarine params [--json]
  tessarine render --in FILE --out FILE [--set ID=VALUE]... [--image FILE] [--state FILE]
                   [--bpm N] [--ppq-start Q] [--stopped] [--block N] [--no-compensate] [--tail SECONDS]
  tessarine grid --image FILE [--set ID=VALUE]... --out FILE.png|FILE.pfm
  tessarine mask --image FILE [--set ID=VALUE]... --out FILE.pfm
  tessarine state save --out FILE [--image FILE] [--set ID=VALUE]...
  tessarine demo --out-dir DIR [--seconds N]
)";

struct Options
{
    juce::StringArray sets;
    std::map<juce::String, juce::String> values;
    std::set<juce::String> flags;
};

// Splits the arguments after the command into repeatable --set values, single-valued options and flags.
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

// Writes through a temporary file beside the target, so a failure never leaves a partial output.
template <typename Writer> void writeAtomically(const juce::File& target, Writer&& write)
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

class CommandLinePlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        return info;
    }
};

int commandParams(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {}, {"--json"});
    TessarineProcessor processor;
    const auto& all = processor.getParameters();

    if (options.flags.count("--json") == 0)
    {
        for (int i = 0; i < all.size(); ++i)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
            std::cout << i << "\t" << p->getParameterID() << "\t" << p->getName(100) << "\t"
                      << p->getText(p->getDefaultValue(), 100) << "\n";
        }
        return 0;
    }

    juce::Array<juce::var> list;
    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        auto* object = new juce::DynamicObject();
        const auto& range = p->getNormalisableRange();
        object->setProperty("index", i);
        object->setProperty("id", p->getParameterID());
        object->setProperty("name", p->getName(100));
        juce::String kind = "float";
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p))
        {
            kind = "choice";
            juce::Array<juce::var> choices;
            for (const auto& c : choice->choices)
                choices.add(c);
            object->setProperty("choices", choices);
        }
        else if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
        {
            kind = "bool";
        }
        object->setProperty("kind", kind);
        object->setProperty("min", range.start);
        object->setProperty("max", range.end);
        object->setProperty("default", p->convertFrom0to1(p->getDefaultValue()));
        object->setProperty("defaultText", p->getText(p->getDefaultValue(), 100));
        object->setProperty("automatable", p->isAutomatable());
        if (kind == "float")
        {
            object->setProperty("interval", range.interval);
            object->setProperty("skew", range.skew);
        }
        list.add(juce::var(object));
    }
    std::cout << juce::JSON::toString(juce::var(list), false) << std::endl;
    return 0;
}

int commandRender(const juce::StringArray& args)
{
    const auto options = parseOptions(
        args, 2, {"--in", "--out", "--image", "--state", "--bpm", "--ppq-start", "--block", "--tail"},
        {"--stopped", "--no-compensate"});
    const auto inFile = fileArgument(requiredOption(options, "--in"));
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    const auto bpm = numberOption(options, "--bpm", 120.0, 1.0, 999.0);
    const auto ppqStart = numberOption(options, "--ppq-start", 0.0, -1.0e9, 1.0e9);
    const auto block = static_cast<int>(numberOption(options, "--block", 512.0, 1.0, 65536.0));
    const bool compensate = options.flags.count("--no-compensate") == 0;

    TessarineProcessor processor;
    const auto tailSeconds = numberOption(options, "--tail", processor.getTailLengthSeconds(), 0.0, 3600.0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    if (!inFile.existsAsFile())
        fail(exitFailure, "Couldn't read " + inFile.getFileName());
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(inFile));
    if (reader == nullptr)
        fail(exitFailure, "Couldn't read " + inFile.getFileName() + ": not a WAV or AIFF file");
    const auto channels = static_cast<int>(reader->numChannels);
    if (channels < 1 || channels > 2)
        fail(exitFailure, inFile.getFileName() + " has " + juce::String(channels) +
                              " channels; only mono and stereo are supported");
    const auto rate = reader->sampleRate;
    const auto inputLength = static_cast<juce::int64>(reader->lengthInSamples);

    restoreState(processor, options);
    applySettings(processor, options);
    loadPicture(processor, options);

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!processor.setBusesLayout(layout))
        fail(exitFailure, "the processor refused a " + set.getDescription() + " layout");
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);
    waitForMask(processor);

    CommandLinePlayHead playHead;
    playHead.bpm = bpm;
    playHead.playing = options.flags.count("--stopped") == 0;
    processor.setPlayHead(&playHead);

    const auto latency = compensate ? static_cast<juce::int64>(processor.getLatencySamples()) : 0;
    const auto tailLength = static_cast<juce::int64>(std::llround(tailSeconds * rate));
    const auto total = inputLength + latency + tailLength;
    const bool showProgress = isatty(fileno(stderr)) != 0;

    writeAtomically(
        outFile,
        [&](const juce::File& temp)
        {
            std::unique_ptr<juce::OutputStream> stream(temp.createOutputStream());
            if (stream == nullptr)
                return false;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(
                wav.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), 32, {}, 0));
            if (writer == nullptr)
                return false;
            stream.release();

            juce::AudioBuffer<float> buffer(channels, block);
            juce::MidiBuffer midi;
            juce::int64 done = 0;
            int lastPercent = -1;
            while (done < total)
            {
                const auto n = static_cast<int>(std::min<juce::int64>(block, total - done));
                buffer.setSize(channels, n, false, false, true);
                buffer.clear();
                const auto fromInput = std::min<juce::int64>(n, std::max<juce::int64>(0, inputLength - done));
                if (fromInput > 0)
                    reader->read(&buffer, 0, static_cast<int>(fromInput), done, true, channels > 1);
                playHead.ppq = ppqStart + static_cast<double>(done) * bpm / (60.0 * rate);
                processor.processBlock(buffer, midi);

                // Drop the first latency samples of the stream.
                const auto skip = std::clamp<juce::int64>(latency - done, 0, n);
                if (skip < n)
                    writer->writeFromAudioSampleBuffer(buffer, static_cast<int>(skip),
                                                       n - static_cast<int>(skip));
                done += n;

                if (showProgress)
                {
                    const auto percent = static_cast<int>(100 * done / std::max<juce::int64>(1, total));
                    if (percent != lastPercent)
                    {
                        lastPercent = percent;
                        std::fprintf(stderr, "\r[%-40s] %3d%%",
                                     std::string(static_cast<size_t>(percent * 40 / 100), '#').c_str(),
                                     percent);
                    }
                }
            }
            if (showProgress)
                std::fprintf(stderr, "\n");
            return writer->flush();
        });
    processor.setPlayHead(nullptr);
    return 0;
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

int commandGrid(const juce::StringArray& args)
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
            juce::FileOutputStream out(temp);
            juce::PNGImageFormat png;
            return out.openedOk() && png.writeImageToStream(image, out);
        });
    return 0;
}

int commandMask(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--image", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    if (extensionOf(outFile) != ".pfm")
        fail(exitUsage, "--out must end in .pfm");

    const auto processor = processorWithPicture(options);
    const auto mask = processor->getMaskSnapshot().mask;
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
                                            rgb[2] = 0.0f;
                                        });
                    });
    return 0;
}

int commandState(const juce::StringArray& args)
{
    if (args.size() < 3 || args[2] != "save")
        fail(exitUsage, "state expects 'save'");
    const auto options = parseOptions(args, 3, {"--image", "--out"}, {});
    const auto outFile = fileArgument(requiredOption(options, "--out"));

    TessarineProcessor processor;
    applySettings(processor, options);
    loadPicture(processor, options);
    waitForMask(processor);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    writeAtomically(outFile, [&](const juce::File& temp)
                    { return temp.replaceWithData(state.getData(), state.getSize()); });
    return 0;
}

int run(const juce::StringArray& args);

// Renders the built-in test signal through the built-in picture and draws what changed.
int commandDemo(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--out-dir", "--seconds"}, {});
    const auto folder = fileArgument(requiredOption(options, "--out-dir"));
    const auto seconds = numberOption(options, "--seconds", 8.0, 1.0, 120.0);
    if (!folder.createDirectory())
        fail(exitFailure, "Couldn't create " + folder.getFullPathName());

    const double rate = 48000.0;
    const auto picture = folder.getChildFile("demo-picture.png");
    const auto input = folder.getChildFile("demo-input.wav");
    const auto output = folder.getChildFile("demo-output.wav");
    const auto spectrogram = folder.getChildFile("demo-spectrogram.png");

    if (!picture.replaceWithData(DemoData::demopicture_png,
                                 static_cast<size_t>(DemoData::demopicture_pngSize)))
        fail(exitFailure, "Couldn't write " + picture.getFullPathName());
    const auto signal = makeDemoSignal(rate, seconds);
    writeAtomically(input,
                    [&](const juce::File& temp)
                    {
                        juce::WavAudioFormat wav;
                        std::unique_ptr<juce::AudioFormatWriter> writer(
                            wav.createWriterFor(temp.createOutputStream().release(), rate, 2, 32, {}, 0));
                        return writer != nullptr &&
                               writer->writeFromAudioSampleBuffer(signal, 0, signal.getNumSamples());
                    });

    const auto rendered =
        run({args[0], "render", "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--image",
             picture.getFullPathName(), "--tail", "0"});
    if (rendered != 0)
        return rendered;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(output));
    if (reader == nullptr)
        fail(exitFailure, "Couldn't read " + output.getFileName());
    juce::AudioBuffer<float> processed(static_cast<int>(reader->numChannels),
                                       static_cast<int>(reader->lengthInSamples));
    reader->read(&processed, 0, processed.getNumSamples(), 0, true, true);

    writeAtomically(spectrogram,
                    [&](const juce::File& temp)
                    {
                        juce::FileOutputStream out(temp);
                        return out.openedOk() && juce::PNGImageFormat().writeImageToStream(
                                                     drawSpectrogramComparison(signal, processed, rate), out);
                    });

    std::cout << "Picture:     " << picture.getFullPathName() << "\n"
              << "Input:       " << input.getFullPathName() << "\n"
              << "Output:      " << output.getFullPathName() << "\n"
              << "Spectrogram: " << spectrogram.getFullPathName() << std::endl;
    return 0;
}

int run(const juce::StringArray& args)
{
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h")
    {
        std::cout << usageText;
        return args.size() < 2 ? exitUsage : 0;
    }
    const auto& command = args[1];
    if (command == "params")
        return commandParams(args);
    if (command == "render")
        return commandRender(args);
    if (command == "grid")
        return commandGrid(args);
    if (command == "mask")
        return commandMask(args);
    if (command == "state")
        return commandState(args);
    if (command == "demo")
        return commandDemo(args);
    fail(exitUsage, "unknown command '" + command + "'");
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    try
    {
        return run(args);
    }
    catch (const CommandError& error)
    {
        std::cerr << "tessarine: " << error.message << std::endl;
        if (error.code == exitUsage)
            std::cerr << "run 'tessarine --help' for usage" << std::endl;
        return error.code;
    }
}
