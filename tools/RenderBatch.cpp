/*
 * Renders several inputs by starting this same executable once for each of them, with at most
 * --jobs running at a time. runRenderBatch checks the shared settings, turns --in into a queue
 * with one output per input, then keeps filling free slots and collecting renders that have ended.
 * Each child gets the caller's arguments without the batch options, plus one --in and one --out,
 * which leads it down the single-file path of runRender. A render that fails does not stop the
 * others; it is named at the end and makes the exit code exitFailure.
 */
#include "AudioFileWriter.h"
#include "Commands.h"

#include <iostream>
#include <map>
#include <memory>
#include <vector>

using namespace CommandLine;

namespace
{
// What a folder given as --in contributes: the files libsndfile reads, by name.
const juce::StringArray audioExtensions{".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga"};
// The batch's own options; every other argument goes to each file's render unchanged.
const juce::StringArray batchOptions{"--in", "--out-dir", "--format", "--jobs"};

// Keeps the order of the arguments and puts a folder's files in place of the folder. Only files
// directly inside it count, and extensions match in either case. A file named twice is listed
// twice, which the clash check in runRenderBatch then refuses.
juce::Array<juce::File> inputsOf(const juce::StringArray& named)
{
    juce::Array<juce::File> inputs;
    for (const auto& name : named)
    {
        const auto file = fileArgument(name);
        if (!file.isDirectory())
        {
            inputs.add(file); // a missing or unreadable file fails in its own render, with its reason
            continue;
        }
        auto found = file.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        // A directory search promises no order, so sorting is what makes the queue the same from
        // run to run.
        found.sort();
        for (const auto& child : found)
            if (audioExtensions.contains(child.getFileExtension(), true))
                inputs.add(child);
    }
    return inputs;
}

// The last line the render wrote: its error, without the pointer to --help.
juce::String reasonFrom(const juce::String& output, juce::uint32 exitCode)
{
    // If the output ends with "tessarine: no such file" and then the usage hint, the hint is
    // dropped and "no such file" is returned. When nothing is left, the exit code stands in for a
    // reason.
    auto lines = juce::StringArray::fromLines(output.trim());
    lines.removeEmptyStrings();
    lines.removeString("run 'tessarine --help' for usage");
    if (lines.isEmpty())
        return "it stopped with code " + juce::String(exitCode);
    return lines[lines.size() - 1].fromFirstOccurrenceOf("tessarine: ", false, false);
}

// One input's render, from queue entry to finished process. outputBefore has to be read before the
// process starts, since succeeded compares it with the time found afterwards.
struct Job
{
    juce::File in, out;
    std::unique_ptr<juce::ChildProcess> process;
    juce::uint32 startedMs = 0;
    juce::Time outputBefore;

    // JUCE reports a render killed by a signal as exit code 0, so success also needs the output replaced.
    bool succeeded(juce::uint32 exitCode) const
    {
        return exitCode == 0 && out.existsAsFile() && out.getLastModificationTime() != outputBefore;
    }
};
} // namespace

int runRenderBatch(const juce::StringArray& args, const Options& options)
{
    if (options.values.count("--out") != 0)
        fail(exitUsage, "--out names one output; for several inputs give --out-dir DIR");
    const auto outDir = fileArgument(requiredOption(options, "--out-dir"));
    if (!outDir.isDirectory())
        fail(exitFailure, "Couldn't write into " + outDir.getFullPathName() + ": no such folder");
    const auto formatName = options.values.count("--format") != 0 ? options.values.at("--format") : "wav";
    const auto format = outputFormatFor(formatName, options);
    // The lower limit of one matters: with zero jobs the loop below would never start a render and
    // never end.
    const auto jobs =
        static_cast<size_t>(numberOption(options, "--jobs", juce::SystemStats::getNumCpus(), 1.0, 256.0));

    {
        // Settings, state and picture are checked once, so a mistake in them is one error, not one per file.
        TessarineProcessor check;
        restoreState(check, options);
        applySettings(check, options);
        loadPicture(check, options);
    }

    const auto inputs = inputsOf(options.repeated.at("--in"));
    if (inputs.isEmpty())
        fail(exitUsage, "no audio files to render in " + options.repeated.at("--in").joinIntoString(", "));
    std::vector<Job> queue;
    std::map<juce::File, juce::File> sources;
    for (const auto& in : inputs)
    {
        const auto out = outDir.getChildFile(in.getFileNameWithoutExtension() + "." + format.extension());
        // Only the base name survives in the output, so a/kick.wav and b/kick.flac would both
        // become kick.wav. The whole queue is checked before the first render starts, so a clash
        // leaves nothing half done.
        if (const auto clash = sources.find(out); clash != sources.end())
            fail(exitUsage, clash->second.getFullPathName() + " and " + in.getFullPathName() +
                                " would both be written to " + out.getFullPathName());
        sources[out] = in;
        queue.push_back({in, out, nullptr, 0, out.getLastModificationTime()});
    }

    juce::StringArray shared;
    for (int i = 2; i < args.size(); ++i)
    {
        // Each batch option is followed by a value, so the extra step skips the pair. From "--in
        // a.wav --out-dir out --bpm 90" only "--bpm 90" is left for the children.
        if (batchOptions.contains(args[i]))
            ++i;
        else
            shared.add(args[i]);
    }
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    juce::StringArray failures;
    size_t next = 0, done = 0;
    // These pointers refer to elements of queue, so queue must not grow or be reordered from here
    // on.
    std::vector<Job*> running;
    const auto total = juce::String(queue.size());
    // next counts the renders started and done those that ended; the loop runs until the last
    // started one has been collected.
    while (done < queue.size())
    {
        while (running.size() < jobs && next < queue.size())
        {
            auto& job = queue[next++];
            juce::StringArray command{
                self, "render", "--in", job.in.getFullPathName(), "--out", job.out.getFullPathName()};
            command.addArray(shared);
            job.process = std::make_unique<juce::ChildProcess>();
            job.startedMs = juce::Time::getMillisecondCounter();
            if (!job.process->start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                fail(exitFailure, "Couldn't start " + self);
            running.push_back(&job);
        }
        // The short pause keeps the polling from using up a processor core that the renders need.
        juce::Thread::sleep(5);
        for (auto it = running.begin(); it != running.end();)
        {
            auto& job = **it;
            if (job.process->isRunning())
            {
                ++it;
                continue;
            }
            const auto output = job.process->readAllProcessOutput();
            const auto code = job.process->getExitCode();
            // Both readings are unsigned 32-bit values, so the difference stays right when the
            // millisecond counter wraps round between them.
            const auto seconds = (juce::Time::getMillisecondCounter() - job.startedMs) / 1000.0;
            std::cout << "[" << ++done << "/" << total << "] " << job.in.getFileName();
            if (job.succeeded(code))
            {
                std::cout << " -> " << job.out.getFullPathName() << " (" << juce::String(seconds, 1) << " s)";
            }
            else
            {
                std::cout << " failed: " << reasonFrom(output, code);
                failures.add(job.in.getFileName());
            }
            std::cout << std::endl;
            job.process.reset();
            // erase returns the following element, so the iterator is advanced by hand only for
            // renders still running.
            it = running.erase(it);
        }
    }
    if (!failures.isEmpty())
    {
        std::cerr << "tessarine: " << failures.size() << " of " << total
                  << " files failed: " << failures.joinIntoString(", ") << std::endl;
        return exitFailure;
    }
    std::cout << "Rendered " << total << " files into " << outDir.getFullPathName() << std::endl;
    return 0;
}
