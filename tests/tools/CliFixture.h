/*
 * Gives a test a scratch folder, helpers that put WAV and picture inputs into it, and a way to
 * launch the tool and collect its exit code and text. A test writes its inputs, passes their
 * absolute paths to the tool, checks the Result and then decodes the files the tool wrote. The
 * folder is the one piece of state the helpers share. It exists from SetUp to TearDown, so no path
 * into it may be kept for a later test.
 */
#pragma once

// Runs the built command line as a user would, in a fresh temporary folder per test.
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace TestSupport;

struct Result
{
    // Stays -1 when the process cannot be started, so a failed launch does not satisfy a test that
    // expects 0, 1 or 2.
    int exitCode = -1;
    juce::String output;
};

struct CliFixture : ::testing::Test
{

    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder itself is made by the next call.
        folder = juce::File::createTempFile("cli");
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // launcher: a command that runs the binary with its arguments (a shell setting a limit, another user).
    Result run(juce::StringArray args, const juce::StringArray& launcher = {})
    {
        args.insert(0, TESSARINE_CLI);
        // Going from last to first while inserting at the front keeps the launcher's order: {a, b}
        // ends as a, b, binary, arguments.
        for (int i = launcher.size(); --i >= 0;)
            args.insert(0, launcher[i]);
        juce::ChildProcess process;
        Result r;
        if (!process.start(args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return r;
        // Reads until the output ends, so a child that prints a lot cannot stall on a full pipe.
        // The two minutes below therefore start only after that.
        r.output = process.readAllProcessOutput();
        process.waitForProcessToFinish(120000);
        r.exitCode = static_cast<int>(process.getExitCode());
        return r;
    }

    juce::String path(const juce::String& name) const { return folder.getChildFile(name).getFullPathName(); }

    juce::String writeWav(const juce::String& name, const Signal& signal, double rate, int bits = 24)
    {
        const auto file = folder.getChildFile(name);
        file.deleteFile(); // JUCE's file stream appends to what is there
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), rate,
                                static_cast<unsigned int>(signal.size()), bits, {}, 0));
        juce::AudioBuffer<float> buffer(static_cast<int>(signal.size()), static_cast<int>(signal[0].size()));
        for (size_t c = 0; c < signal.size(); ++c)
            buffer.copyFrom(static_cast<int>(c), 0, signal[c].data(), static_cast<int>(signal[c].size()));
        // The writer is destroyed as the function returns, which finishes the file before the
        // caller launches the tool.
        writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
        return file.getFullPathName();
    }

    struct Audio
    {
        Signal samples;
        double rate = 0.0;
        int bits = 0;
        bool floatingPoint = false;
    };

    // An unreadable file gives no channels and a rate of 0 instead of failing here, so callers
    // should check the channel count before indexing.
    Audio readWav(const juce::String& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(file)));
        Audio audio;
        if (reader == nullptr)
            return audio;
        juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels),
                                        static_cast<int>(reader->lengthInSamples));
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            audio.samples.emplace_back(buffer.getReadPointer(c),
                                       buffer.getReadPointer(c) + buffer.getNumSamples());
        audio.rate = reader->sampleRate;
        audio.bits = static_cast<int>(reader->bitsPerSample);
        audio.floatingPoint = reader->usesFloatingPointData;
        return audio;
    }

    juce::String writePicture(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    }

    juce::File folder;
};
