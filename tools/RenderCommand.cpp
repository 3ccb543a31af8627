#include "Commands.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <unistd.h>

using namespace CommandLine;

int runRender(const juce::StringArray& args)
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

    PlayHead playHead;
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

