/*
 * Fills one folder with a demonstration by chaining steps through files on disk. The picture and a
 * generated signal are written first, because the render command reads both by path. The rendered
 * file is then decoded and drawn against the signal still in memory. A step that fails ends the
 * command, and the files finished before it stay in the folder.
 */
#include "AudioFileWriter.h"
#include "Commands.h"
#include "DemoData.h"
#include "dsp/DemoSignal.h"
#include "Spectrogram.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

using namespace CommandLine;

// Renders the built-in test signal through the built-in picture and draws what changed.
int runDemo(const juce::StringArray& args)
{
    const auto options = parseOptions(args, 2, {"--out-dir", "--seconds"}, {});
    const auto folder = fileArgument(requiredOption(options, "--out-dir"));
    const auto seconds = numberOption(options, "--seconds", 8.0, 1.0, 120.0);
    if (!folder.createDirectory())
        fail(exitFailure, "Couldn't create " + folder.getFullPathName());

    // The generator, the WAV file and the spectrogram share this rate; render keeps its input's
    // rate, so it fits the processed signal too.
    const double rate = 48000.0;
    const auto picture = folder.getChildFile("demo-picture.png");
    const auto input = folder.getChildFile("demo-input.wav");
    const auto output = folder.getChildFile("demo-output.wav");
    const auto spectrogram = folder.getChildFile("demo-spectrogram.png");

    writeAtomically(picture,
                    [](const juce::File& temp)
                    {
                        return writeBytes(
                            temp, juce::MemoryBlock(DemoData::demopicture_png,
                                                    static_cast<size_t>(DemoData::demopicture_pngSize)));
                    });
    const auto signal = makeDemoSignal(rate, seconds);
    writeAtomically(input, [&](const juce::File& temp)
                    { return writeAudioFile(temp, OutputFormat{}, signal, rate); });

    // Laid out like a real command line, with the command at index 1. A tail of 0 replaces the
    // default two seconds, so the comparison covers the same stretch of time for both signals.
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
    // Buffer sizes are int but the reader counts in 64 bits; the longest demo, 120 seconds at
    // 48000 Hz, is 5,760,000 samples and fits.
    juce::AudioBuffer<float> processed(static_cast<int>(reader->numChannels),
                                       static_cast<int>(reader->lengthInSamples));
    reader->read(&processed, 0, processed.getNumSamples(), 0, true, true);

    writeAtomically(spectrogram, [&](const juce::File& temp)
                    { return writePng(drawSpectrogramComparison(signal, processed, rate), temp); });

    std::cout << "Picture:     " << picture.getFullPathName() << "\n"
              << "Input:       " << input.getFullPathName() << "\n"
              << "Output:      " << output.getFullPathName() << "\n"
              << "Spectrogram: " << spectrogram.getFullPathName() << std::endl;
    return 0;
}
