// Loads one LV2 plug-in through JUCE's LV2 hosting and times it on a fixed stereo test signal, so that our
// plug-in and others can be compared in the same host on the same audio. Prints one machine-readable line:
//   RESULT <name> <cpu_seconds> <rtf>
// where rtf is CPU seconds per second of audio (below 1 keeps up with real time on one core).

#include "Lv2BenchOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int exitRefused = 3;

// Thrown rather than exiting, so that JUCE's LV2 host still removes the bundles it unpacks into a temp
// folder.
struct Refusal
{
    juce::String message;
};

[[noreturn]] void refuse(const juce::String& message)
{
    throw Refusal{message};
}

// Quiet noise, two tones per channel and a decaying 60 Hz thump twice a second whose peaks go past full
// scale, so dynamics processors have work to do. The limiter benchmark in bench/ generates the same
// programme.
void makeTestSignal(std::vector<float>& left, std::vector<float>& right, double rate, double seconds)
{
    const auto total = static_cast<size_t>(std::llround(rate * seconds));
    left.resize(total);
    right.resize(total);
    std::uint32_t state = 0x2545f491u;
    const auto noise = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    };
    constexpr double twoPi = 6.283185307179586;
    for (size_t n = 0; n < total; ++n)
    {
        const auto t = static_cast<double>(n) / rate;
        const auto sinceBeat = std::fmod(t, 0.5);
        const auto thump = 0.9 * std::exp(-sinceBeat / 0.05) * std::sin(twoPi * 60.0 * sinceBeat);
        left[n] = static_cast<float>(0.05 * noise() + 0.15 * std::sin(twoPi * 220.0 * t) +
                                     0.08 * std::sin(twoPi * 1320.0 * t) + thump);
        right[n] = static_cast<float>(0.05 * noise() + 0.15 * std::sin(twoPi * 330.0 * t) +
                                      0.08 * std::sin(twoPi * 2475.0 * t) + thump);
    }
}

// Diagonal bands, rings and a bright bar: enough structure that every column of the mask differs.
int writeTestPicture(const juce::File& file)
{
    constexpr int width = 320;
    constexpr int height = 180;
    juce::Image image(juce::Image::RGB, width, height, true);
    {
        juce::Graphics g(image);
        g.setGradientFill(juce::ColourGradient(juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::orange,
                                               static_cast<float>(width), static_cast<float>(height), false));
        g.fillAll();
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        for (int k = 0; k < 8; ++k)
        {
            const auto x = static_cast<float>(k * 40);
            g.drawLine(x, 0.0f, x + 60.0f, static_cast<float>(height), 6.0f);
        }
        g.setColour(juce::Colours::black);
        for (int k = 1; k <= 4; ++k)
        {
            const auto r = static_cast<float>(k * 18);
            g.drawEllipse(200.0f - r, 90.0f - r, 2.0f * r, 2.0f * r, 5.0f);
        }
        g.setColour(juce::Colours::yellow);
        g.fillRect(20, 120, 120, 20);
    }

    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::cerr << "tessarine_lv2_bench: could not write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
}

double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
}

// Port parameters have IDs "sym:<symbol>", patch parameters "des:<property URI>"; either is matched by its
// last component too, so a symbol like fx_reverb_on finds ours and a symbol like mode finds LSP's.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& key)
{
    const auto& all = plugin.getParameters();
    const auto idOf = [](juce::AudioProcessorParameter* p)
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            return hosted->getParameterID();
        return juce::String();
    };

    std::vector<std::function<bool(juce::AudioProcessorParameter*)>> rules{
        [&](auto* p) { return idOf(p) == key || idOf(p) == "sym:" + key || idOf(p) == "des:" + key; },
        [&](auto* p) { return p->getName(1024) == key; },
        [&](auto* p)
        {
            const auto id = idOf(p);
            return id.endsWith(":" + key) || id.endsWith("#" + key) || id.endsWith("/" + key);
        },
        [&](auto* p) { return p->getName(1024).equalsIgnoreCase(key); },
    };

    for (const auto& rule : rules)
    {
        std::vector<juce::AudioProcessorParameter*> matches;
        std::copy_if(all.begin(), all.end(), std::back_inserter(matches), rule);
        if (matches.size() == 1)
            return matches.front();
        if (matches.size() > 1)
            refuse("parameter '" + key + "' is ambiguous in " + plugin.getName() + " (" +
                   juce::String(matches.size()) + " matches); use its symbol or full ID from --list-params");
    }
    return nullptr;
}

// JUCE's hosted LV2 parameters read plain numbers in the plug-in's units, but list parameters only by label;
// a number given for a list parameter is taken as a step index.
void applySetting(juce::AudioPluginInstance& plugin, const juce::String& key, const juce::String& text)
{
    auto* parameter = findParameter(plugin, key);
    if (parameter == nullptr)
        refuse("no parameter '" + key + "' in " + plugin.getName() + " (see --list-params)");

    const auto labels = parameter->getAllValueStrings();
    float normalised = 0.0f;
    if (const auto label = labels.indexOf(text, true); label >= 0)
        normalised = parameter->getValueForText(labels[label]);
    else if (!labels.isEmpty() && text.containsOnly("0123456789") && text.isNotEmpty())
    {
        const auto index = text.getIntValue();
        if (index >= labels.size())
            refuse("'" + key + "' has " + juce::String(labels.size()) + " steps (" +
                   labels.joinIntoString(", ") + "); step " + text + " does not exist");
        normalised =
            labels.size() > 1 ? static_cast<float>(index) / static_cast<float>(labels.size() - 1) : 0.0f;
    }
    else if (!labels.isEmpty())
        refuse("'" + key + "' takes one of: " + labels.joinIntoString(", ") + " (or a step index)");
    else
        normalised = parameter->getValueForText(text);

    parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
}

void listParameters(juce::AudioPluginInstance& plugin)
{
    for (auto* p : plugin.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
        std::cout << (hosted != nullptr ? hosted->getParameterID() : juce::String(p->getParameterIndex()))
                  << "\t" << p->getName(1024) << "\t" << p->getCurrentValueAsText();
        if (const auto labels = p->getAllValueStrings(); !labels.isEmpty())
            std::cout << "\t[" << labels.joinIntoString(", ") << "]";
        std::cout << "\n";
    }
}

// JUCE plug-ins keep their whole state in one base64 string property of the LV2 state, and ours keeps the
// picture inside it, so a picture goes in by rewriting that string; LV2 hosts have no other way to hand it
// over.
juce::String loadPictureThroughState(juce::AudioPluginInstance& plugin, const juce::File& file)
{
    const juce::Identifier stateType{"TessarineState"};
    const juce::Identifier imageName{"imageName"};
    const juce::Identifier imageData{"imageData"};

    juce::MemoryBlock picture;
    if (!file.loadFileAsData(picture) || picture.isEmpty())
        return "could not read " + file.getFullPathName();

    const auto readState = [&plugin](juce::String& text, int& start, int& length) -> juce::ValueTree
    {
        juce::MemoryBlock block;
        plugin.getStateInformation(block);
        text = block.toString();
        const auto property = text.indexOf("StateString");
        start = property < 0 ? -1 : text.indexOfChar(property, '"') + 1;
        const auto end = start <= 0 ? -1 : text.indexOfChar(start, '"');
        if (end < 0)
            return {};
        length = end - start;
        juce::MemoryBlock inner;
        if (!inner.fromBase64Encoding(text.substring(start, end)))
            return {};
        return juce::ValueTree::readFromData(inner.getData(), inner.getSize());
    };

    juce::String text;
    int start = 0;
    int length = 0;
    auto root = readState(text, start, length);
    if (!root.isValid() || root.getType() != stateType)
        return "the plug-in state holds no Tessarine state string, so there is nowhere to put a picture";

    root.setProperty(imageName, file.getFileName(), nullptr);
    root.setProperty(imageData, juce::var(picture), nullptr);
    juce::MemoryOutputStream stream;
    root.writeToStream(stream);
    text = text.replaceSection(start, length, stream.getMemoryBlock().toBase64Encoding());
    plugin.setStateInformation(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));

    // The plug-in drops pictures it cannot decode, so read the state back to see that this one stayed.
    const auto after = readState(text, start, length);
    if (after.getProperty(imageName).toString() != file.getFileName())
        return "the plug-in did not keep " + file.getFileName() + " (not a picture it decodes?)";
    return {};
}

void processBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int count)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        buffer.clear();
        plugin.processBlock(buffer, midi);
        midi.clear();
    }
}

struct Timing
{
    double cpu = 0.0;
    double thread = 0.0;
    double wall = 0.0;
    double outputRms = 0.0;
    float outputPeak = 0.0f;
    long long nonFinite = 0;
};

// The output is kept (a copy per block costs the same for every plug-in) and inspected after the clock stops.
Timing timePass(juce::AudioPluginInstance& plugin, const std::vector<float>& left,
                const std::vector<float>& right, int block)
{
    const auto total = static_cast<int>(left.size());
    juce::AudioBuffer<float> buffer(plugin.getTotalNumOutputChannels(), block);
    juce::AudioBuffer<float> output(2, total);
    // Its pages are taken now: a fresh allocation's first touch would otherwise be timed with the plug-in,
    // and cost a first pass twice what the next ones do on a machine with slow page faults.
    output.clear();
    juce::MidiBuffer midi;
    Timing timing;

    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();
    const auto threadStart = threadCpuSeconds();
    for (int start = 0; start < total; start += block)
    {
        const auto n = std::min(block, total - start);
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        buffer.copyFrom(0, 0, left.data() + start, n);
        buffer.copyFrom(1, 0, right.data() + start, n);
        plugin.processBlock(buffer, midi);
        midi.clear();
        output.copyFrom(0, start, buffer, 0, 0, n);
        output.copyFrom(1, start, buffer, 1, 0, n);
    }
    timing.thread = threadCpuSeconds() - threadStart;
    timing.cpu = processCpuSeconds() - cpuStart;
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
        {
            const auto x = output.getSample(c, i);
            if (!std::isfinite(x))
            {
                ++timing.nonFinite;
                continue;
            }
            sum += static_cast<double>(x) * static_cast<double>(x);
            timing.outputPeak = std::max(timing.outputPeak, std::abs(x));
        }
    timing.outputRms = std::sqrt(sum / (2.0 * static_cast<double>(total)));
    return timing;
}

int run(const Lv2BenchOptions& options)
{
    std::vector<float> left;
    std::vector<float> right;
    makeTestSignal(left, right, options.rate, options.seconds);
    const auto audioSeconds = static_cast<double>(left.size()) / options.rate;

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, options.uri);
    if (types.isEmpty())
        refuse("no LV2 plug-in " + options.uri + " in " + format.getDefaultLocationsToSearch().toString());

    juce::String error;
    auto plugin = format.createInstanceFromDescription(*types.getFirst(), options.rate, options.block, error);
    if (plugin == nullptr)
        refuse("JUCE's LV2 host could not instantiate " + options.uri + ": " +
               (error.isNotEmpty() ? error : juce::String("no reason given")));

    if (plugin->getTotalNumInputChannels() != 2 || plugin->getTotalNumOutputChannels() != 2)
    {
        auto layout = plugin->getBusesLayout();
        if (layout.inputBuses.size() == 1 && layout.outputBuses.size() == 1)
        {
            layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();
            layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
            plugin->setBusesLayout(layout);
        }
        if (plugin->getTotalNumInputChannels() != 2 || plugin->getTotalNumOutputChannels() != 2)
            refuse(plugin->getName() + " is not a stereo effect in JUCE's host (" +
                   juce::String(plugin->getTotalNumInputChannels()) + " in, " +
                   juce::String(plugin->getTotalNumOutputChannels()) + " out)");
    }

    if (options.listParams)
    {
        listParameters(*plugin);
        return 0;
    }

    plugin->setNonRealtime(false);
    plugin->prepareToPlay(options.rate, options.block);

    juce::AudioBuffer<float> scratch(2, options.block);
    if (options.picture != juce::File())
    {
        if (const auto problem = loadPictureThroughState(*plugin, options.picture); problem.isNotEmpty())
            refuse("--picture: " + problem);
        std::cerr << "INFO picture " << options.picture.getFileName()
                  << " loaded through the plug-in state\n";
    }
    for (const auto& [key, value] : options.settings)
        applySetting(*plugin, key, value);

    // Hosted LV2 plug-ins receive parameter changes with the next block; ours also rebuilds its picture mask
    // on a worker thread, which must be done before the clock starts.
    const auto warmUpBlocks = std::max(1, static_cast<int>(options.rate / options.block / 4.0));
    processBlocks(*plugin, scratch, warmUpBlocks);
    if (options.picture != juce::File())
    {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        processBlocks(*plugin, scratch, warmUpBlocks);
    }

    for (const auto& [key, value] : options.settings)
        if (auto* p = findParameter(*plugin, key))
            std::cerr << "INFO " << key << ": " << p->getName(1024) << " = " << p->getCurrentValueAsText()
                      << "\n";
    std::cerr << "INFO " << plugin->getName() << ", latency " << plugin->getLatencySamples() << " samples, "
              << audioSeconds << " s of audio in blocks of " << options.block << " at " << options.rate
              << " Hz\n";

    Timing best;
    for (int pass = 0; pass < options.repeat; ++pass)
    {
        const auto timing = timePass(*plugin, left, right, options.block);
        std::cerr << "INFO pass " << pass + 1 << ": process CPU " << timing.cpu << " s, audio thread CPU "
                  << timing.thread << " s, wall " << timing.wall << " s; output RMS "
                  << juce::Decibels::gainToDecibels(timing.outputRms, -200.0) << " dBFS, peak "
                  << juce::Decibels::gainToDecibels(timing.outputPeak, -200.0f) << " dBFS\n";
        if (timing.nonFinite != 0)
            std::cerr << "WARNING " << plugin->getName() << " produced " << timing.nonFinite
                      << " non-finite samples\n";
        if (pass == 0 || timing.cpu < best.cpu)
            best = timing;
    }
    plugin->releaseResources();

    std::cout << "RESULT " << options.name << " " << juce::String(best.cpu, 4) << " "
              << juce::String(best.cpu / audioSeconds, 5) << std::endl;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const auto options = Lv2BenchOptions::parse(argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (options.makePicture != juce::File())
        return writeTestPicture(options.makePicture);
    try
    {
        return run(options);
    }
    catch (const Refusal& refusal)
    {
        std::cerr << "ERROR " << refusal.message << "\n";
        return exitRefused;
    }
}
