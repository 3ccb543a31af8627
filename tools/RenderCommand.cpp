/*
 * Renders one audio file through the processor, block by block, into a new file, and hands several
 * inputs or an --out-dir to runRenderBatch. State, settings and picture are applied in that order,
 * then layout, rate and block size are set, the processor is prepared and the mask awaited, all
 * before the first block. The loop feeds the input followed by silence, drops the latency from the
 * front and writes what remains. It ends at a computed total or, with --tail auto, once the output
 * has stayed quiet long enough.
 */
#include "AudioFileReader.h"
#include "AudioFileWriter.h"
#include "Commands.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace CommandLine;

namespace
{
constexpr double maxAutoTailSeconds = 60.0;
// -90 dB as a linear gain is about 0.0000316, which can be compared with samples directly.
const float quietLevel = juce::Decibels::decibelsToGain(-90.0f);

// The echo spacing of the delay, as the processor sets it (zero when the delay is off).
double delaySeconds(TessarineProcessor& processor, double bpm)
{
    ParameterValues values;
    processor.readParameters(values);
    // postChain is given the tempo, so the spacing is worked out for the same bpm that the play
    // head reports.
    return values.isOn(Param::fxDelayOn) ? values.postChain(bpm).delayTimeMs / 1000.0 : 0.0;
}
} // namespace

int runRender(const juce::StringArray& args)
{
    const auto options =
        parseOptions(args, 2,
                     {"--in", "--out", "--image", "--state", "--look", "--bpm", "--ppq-start", "--block",
                      "--tail", "--bits", "--out-dir", "--format", "--jobs"},
                     {"--stopped", "--no-compensate", "--no-dither"});
    const auto& ins = options.repeated.count("--in") != 0 ? options.repeated.at("--in") : juce::StringArray{};
    if (options.values.count("--out-dir") != 0 || ins.size() > 1)
        return runRenderBatch(args, options);
    // parseOptions accepts these two for the sake of the batch, so the single-file path has to
    // refuse them itself.
    for (const auto* batchOnly : {"--format", "--jobs"})
        if (options.values.count(batchOnly) != 0)
            fail(exitUsage,
                 juce::String(batchOnly) + " goes with --out-dir; with --out the extension sets the format");

    const auto inFile = fileArgument(requiredOption(options, "--in"));
    const auto outFile = fileArgument(requiredOption(options, "--out"));
    if (outFile.isDirectory())
        fail(exitFailure, "Couldn't write " + outFile.getFullPathName() + ": it is a folder");
    const auto format = outputFormatFor(outFile.getFileExtension(), options);
    const auto bpm = numberOption(options, "--bpm", 120.0, 1.0, 999.0);
    const auto ppqStart = numberOption(options, "--ppq-start", 0.0, -1.0e9, 1.0e9);
    const auto block = static_cast<int>(numberOption(options, "--block", 512.0, 1.0, 65536.0));
    const bool compensate = options.flags.count("--no-compensate") == 0;

    TessarineProcessor processor;
    const auto tailOption = options.values.find("--tail");
    // The word "auto" is caught here because numberOption expects a number. In that case
    // tailSeconds is only an upper limit of 60 seconds, and the quiet test in the loop normally
    // ends the render sooner.
    const bool autoTail = tailOption != options.values.end() && tailOption->second == "auto";
    const auto tailSeconds =
        autoTail ? maxAutoTailSeconds
                 : numberOption(options, "--tail", processor.getTailLengthSeconds(), 0.0, 3600.0);

    AudioFileReader reader(inFile);
    const auto channels = reader.channels();
    const auto rate = reader.sampleRate();
    const auto inputLength = reader.length();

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
    // An offline render: the processor prepares only what these settings play.
    processor.setNonRealtime(true);
    processor.prepareToPlay(rate, block);
    waitForMask(processor);

    PlayHead playHead;
    playHead.bpm = bpm;
    playHead.playing = options.flags.count("--stopped") == 0;
    processor.setPlayHead(&playHead);

    // Read after prepareToPlay, since a processor may set its latency there.
    const auto processorLatency = static_cast<juce::int64>(processor.getLatencySamples());
    const auto latency = compensate ? processorLatency : 0;
    const auto tailLength = static_cast<juce::int64>(std::llround(tailSeconds * rate));
    // With 48000 input samples, a latency of 1024 and a tail of 24000, 73024 samples are processed
    // and 72000 written, because the first 1024 are dropped.
    const auto total = inputLength + latency + tailLength;
    // An automatic tail ends once everything the input caused has come out and the output has stayed quiet
    // for a while; echoes are apart by the delay time, so that much silence does not end it.
    const auto quietNeeded =
        static_cast<juce::int64>(std::llround((0.1 + delaySeconds(processor, bpm)) * rate));
    // This takes the processor's own latency, not the compensated one: with --no-compensate the
    // sound still comes out that much later.
    const auto settled = inputLength + processorLatency;
    juce::int64 quietRun = 0;
    const bool showProgress = isatty(fileno(stderr)) != 0;

    writeAtomically(
        outFile,
        [&](const juce::File& temp)
        {
            // total is an upper bound on what gets written, as the dropped latency and an early
            // end of the tail both make the file shorter.
            AudioFileWriter writer(temp, format, rate, channels, total);
            juce::AudioBuffer<float> buffer(channels, block);
            juce::MidiBuffer midi;
            juce::int64 done = 0;
            int lastPercent = -1;
            while (done < total)
            {
                // The last block may be short: a total of 1100 with blocks of 512 gives 512, 512
                // and 76. n never exceeds the size first allocated, so the resize below can keep
                // the memory.
                const auto n = static_cast<int>(std::min<juce::int64>(block, total - done));
                buffer.setSize(channels, n, false, false, true);
                // processBlock works in place, so the buffer still holds the previous output.
                // Clearing it also supplies the silence after the input: with 1000 input samples
                // and blocks of 512, the second block reads 488 and leaves 24 at zero.
                buffer.clear();
                const auto fromInput = std::min<juce::int64>(n, std::max<juce::int64>(0, inputLength - done));
                if (fromInput > 0)
                    reader.readNext(buffer, 0, static_cast<int>(fromInput));
                // Worked out from the sample count each time, so no rounding error builds up. At
                // 120 bpm and 48 kHz, 24000 samples advance it by one quarter note.
                playHead.ppq = ppqStart + static_cast<double>(done) * bpm / (60.0 * rate);
                processor.processBlock(buffer, midi);

                // Drop the first latency samples of the stream.
                const auto skip = std::clamp<juce::int64>(latency - done, 0, n);
                // A latency of 700 with blocks of 512 skips 512, then 188, then nothing; a block
                // that lies wholly inside the latency is not written at all.
                if (skip < n)
                {
                    const auto written =
                        writer.write(buffer, static_cast<int>(skip), n - static_cast<int>(skip));
                    if (written.failed())
                        return written;
                }
                done += n;

                if (autoTail)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        // A sample counts as quiet only when every channel is below the level, and
                        // a single louder one restarts the run, which carries on across blocks.
                        bool quiet = true;
                        for (int c = 0; c < channels; ++c)
                            quiet = quiet && std::abs(buffer.getSample(c, i)) < quietLevel;
                        quietRun = quiet ? quietRun + 1 : 0;
                    }
                    // The test comes after the write, so the quiet stretch itself is part of the
                    // file and the end falls on a block boundary.
                    if (done >= settled && quietRun >= quietNeeded)
                        break;
                }

                if (showProgress)
                {
                    const auto percent = static_cast<int>(100 * done / std::max<juce::int64>(1, total));
                    // The bar is redrawn only when the whole percentage changes; the carriage
                    // return overwrites the same line, and 50% fills 20 of the 40 places.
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
            // Closing can fail as well, so its result is what the writing step reports.
            return writer.close();
        });
    // playHead is declared after the processor and destroyed before it, so the pointer is taken
    // back first.
    processor.setPlayHead(nullptr);
    return 0;
}
