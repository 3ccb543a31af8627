// What the command line writes: the formats and depths users deliver in, the dither, what it refuses, and
// batches of files.
#include "CliFixture.h"

#include <sndfile.h>

#include <cmath>

namespace
{
struct ReadBack
{
    // Container and sample type combined, as libsndfile reports them. It stays 0 if the file
    // cannot be opened, which matches none of the expected formats.
    int format = 0;
    int rate = 0;
    Signal samples;
};

// Read with libsndfile, independently of how the command line wrote it.
ReadBack readBack(const juce::String& file)
{
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    ReadBack result;
    auto* handle = sf_open(file.toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return result;
    // Integers come back divided by 2^(bits - 1), as they were scaled when written.
    sf_command(handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(handle, interleaved.data(), info.frames);
    sf_close(handle);
    result.format = info.format;
    result.rate = info.samplerate;
    result.samples.assign(static_cast<size_t>(info.channels),
                          std::vector<float>(static_cast<size_t>(info.frames)));
    // Undoes the interleaving: with two channels, frame 3 of the right channel is at 3 * 2 + 1 =
    // 7.
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < result.samples.size(); ++c)
            result.samples[c][i] = interleaved[i * result.samples.size() + c];
    return result;
}

// Every sample's difference, in steps of the given depth.
std::vector<double> errorInSteps(const Signal& got, const Signal& reference, int bits)
{
    // The reference sets the loop bounds, so got needs at least as many channels and frames. The
    // sign of each difference is kept, because the mean is used to detect a bias.
    std::vector<double> error;
    // For 16 bits this is 32768, so a difference of 1/32768 counts as one step.
    const auto steps = std::ldexp(1.0, bits - 1);
    for (size_t c = 0; c < reference.size(); ++c)
        for (size_t i = 0; i < reference[c].size(); ++i)
            error.push_back((static_cast<double>(got[c][i]) - reference[c][i]) * steps);
    return error;
}

// An empty vector gives NaN, which fails an EXPECT_NEAR.
double mean(const std::vector<double>& v)
{
    double sum = 0.0;
    for (const auto x : v)
        sum += x;
    return sum / static_cast<double>(v.size());
}

double rmsOf(const std::vector<double>& v)
{
    double sum = 0.0;
    for (const auto x : v)
        sum += x * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// An empty vector gives 0, which passes any upper bound, so the result means little unless the
// sizes have been checked first.
double largest(const std::vector<double>& v)
{
    double top = 0.0;
    for (const auto x : v)
        top = std::max(top, std::abs(x));
    return top;
}

// Both files have to load before they are compared, so two missing files count as different.
bool sameBytes(const juce::String& a, const juce::String& b)
{
    juce::MemoryBlock x, y;
    return juce::File(a).loadFileAsData(x) && juce::File(b).loadFileAsData(y) && x == y;
}
} // namespace

// One float render serves as the reference. Each case then repeats the same render in its own
// format, twice, and is checked for identical bytes, for the format libsndfile sees and for its
// distance from the reference. The common arguments must stay the same for all of them, or the
// distances would measure more than the format.
TEST_F(CliFixture, EveryFormatAndDepthReadsBackWithinItsPrecisionAndTheSameEveryTime)
{
    struct Case
    {
        const char* name;
        const char* bits; // nullptr: the format's default
        int format;
        int precisionBits; // 0: exact
    };
    const Case cases[] = {
        {"float.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
        {"pcm24.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
        {"pcm16.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
        {"float.aif", nullptr, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0},
        {"pcm24.aiff", "24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24},
        {"float-asked.wav", "32f", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
        {"pcm24.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24},
        {"pcm16.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16},
    };
    const auto in = writeWav("in.wav", makeNoise(2, 24000, 0.2f, 5), 44100.0, 32);
    const juce::StringArray common{"render", "--in", in, "--tail", "0.1", "--set", "fx_reverb_on=on"};
    auto referenceArgs = common;
    referenceArgs.addArray(juce::StringArray{"--out", path("reference.wav")});
    ASSERT_EQ(run(referenceArgs).exitCode, 0);
    const auto reference = readBack(path("reference.wav"));
    // The reference run gives no --bits, so this also pins float as the default for .wav.
    ASSERT_EQ(reference.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The empty prefix gives the file examined below, the other one a second copy. Since the
        // integer cases are dithered, their bytes match only if the dither noise repeats from run
        // to run.
        for (const auto* copy : {"", "again-"})
        {
            auto args = common;
            args.addArray(juce::StringArray{"--out", path(juce::String(copy) + c.name)});
            if (c.bits != nullptr)
                args.addArray(juce::StringArray{"--bits", c.bits});
            const auto r = run(args);
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        EXPECT_TRUE(sameBytes(path(c.name), path(juce::String("again-") + c.name))) << "two renders differ";

        const auto got = readBack(path(c.name));
        EXPECT_EQ(got.format, c.format);
        EXPECT_EQ(got.rate, 44100);
        ASSERT_EQ(got.samples.size(), 2u);
        // Must stop the test on a mismatch, since errorInSteps indexes the result by the
        // reference's shape.
        ASSERT_EQ(got.samples[0].size(), reference.samples[0].size());
        // Integer cases are measured in their own steps: at 24 bits, 1.5 steps are 1.5 / 8388608,
        // or about 1.8e-7.
        if (c.precisionBits == 0)
            EXPECT_EQ(got.samples, reference.samples);
        else // rounding and the triangular dither together stay within one and a half steps
            EXPECT_LE(largest(errorInSteps(got.samples, reference.samples, c.precisionBits)), 1.5);
    }
}

// Renders one tone to float, to dithered 16 bits and to 16 bits with --no-dither, then judges both
// errors by their statistics. The EQ is off and there is no tail, and the three runs differ only
// in their bit options, so the differences come from the conversion alone.
TEST_F(CliFixture, DitherIsNoiseOfTheRightLevelAndNoBias)
{
    // A tone ten 16-bit steps high: without dither the rounding error follows the signal.
    const int length = 48000;
    Signal tone(2, std::vector<float>(length));
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            tone[c][static_cast<size_t>(i)] =
                static_cast<float>(10.0 / 32768.0 * std::sin(0.0137 * i * (1.0 + static_cast<double>(c))));
    const auto in = writeWav("tone.wav", tone, 48000.0, 32);
    const juce::StringArray common{"render", "--in", in, "--tail", "0", "--set", "fx_eq_on=off"};
    const auto render = [&](const juce::String& out, const juce::StringArray& extra)
    {
        auto args = common;
        args.addArray(juce::StringArray{"--out", path(out)});
        args.addArray(extra);
        const auto r = run(args);
        // ASSERT macros work only in functions returning void; this lambda returns samples, so it
        // records the failure with EXPECT.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return readBack(path(out)).samples;
    };
    const auto reference = render("float.wav", {});
    ASSERT_EQ(reference.size(), 2u);
    const auto dithered = errorInSteps(render("dithered.wav", {"--bits", "16"}), reference, 16);
    const auto rounded = errorInSteps(render("rounded.wav", {"--bits", "16", "--no-dither"}), reference, 16);

    // Triangular dither two steps wide plus rounding: a variance of 1/6 + 1/12 step squared.
    EXPECT_NEAR(rmsOf(dithered), 0.5, 0.03);
    // 1/6 + 1/12 is 1/4, whose root is the 0.5 expected above. Over 96000 samples the mean strays
    // by only about 0.5 / 310 = 0.0016, so 0.02 leaves room for chance but not for a real offset.
    EXPECT_NEAR(mean(dithered), 0.0, 0.02);
    // The dither reaches one step either way and rounding adds half a step: 1 + 0.5 = 1.5.
    EXPECT_LE(largest(dithered), 1.5);
    // Rounded to the nearest step: never more than half a step off, and not truncated downwards.
    EXPECT_LE(largest(rounded), 0.5 + 1e-3);
    // Truncation would move the mean by about half a step, far outside this tolerance.
    EXPECT_NEAR(mean(rounded), 0.0, 0.02);
    // An even spread over one step has an rms of 1 / sqrt(12), about 0.289. Dithered output sits
    // near 0.5, so this also shows that --no-dither took effect.
    EXPECT_LT(rmsOf(rounded), 0.35);
}

TEST_F(CliFixture, OutputsItCannotWriteAreRefusedBeforeAnyWork)
{
    const auto in = writeWav("in.wav", makeNoise(2, 1000, 0.1f, 1), 48000.0);
    juce::File(path("outs")).createDirectory();
    // The input does not exist: each refusal must come before it is even opened.
    const std::pair<juce::StringArray, const char*> cases[] = {
        {{"--out", "{out}.flac", "--bits", "32f"}, "FLAC holds 16- or 24-bit integers"},
        {{"--out", "{out}.mp3"}, "'.mp3' is not a format tessarine writes; use .wav, .aif, .aiff or .flac"},
        {{"--out", "{out}"}, "the output has no extension"},
        {{"--out", "{out}.wav", "--bits", "12"}, "--bits: '12' is not 16, 24 or 32f"},
        {{"--out", "{out}.wav", "--format", "flac"}, "--format goes with --out-dir"},
        {{"--out-dir", "{dir}", "--format", "ogg"}, "'.ogg' is not a format tessarine writes"},
        {{"--out-dir", "{dir}", "--out", "{out}.wav"}, "--out names one output"},
        {{"--out-dir", "{dir}", "--jobs", "0"}, "--jobs: 0 is out of range"},
        {{"--out-dir", "{dir}", "--set", "depth=70"}, "depth: 70 is out of range 0 to 1"},
    };
    for (const auto& [options, message] : cases)
    {
        // A missing input on its own ends with exit code 1, so the 2 expected here shows that the
        // options were judged first.
        juce::StringArray args{"render", "--in", path("missing.wav")};
        // {out} becomes a path without an extension and the case adds one, so a bare {out} is the
        // case with no extension at all.
        for (auto option : options)
            args.add(option.replace("{out}", path("out")).replace("{dir}", path("outs")));
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(message)) << r.output;
    }
    // Two inputs that would be written to one file.
    juce::File(path("other")).createDirectory();
    // The same file name in a second folder: the inputs are different files, but both map to
    // outs/in.wav. One is given as a file and the other through its folder, so the clash appears
    // only once the folder has been expanded.
    ASSERT_TRUE(juce::File(in).copyFileTo(juce::File(path("other")).getChildFile("in.wav")));
    const auto r = run({"render", "--in", in, "--in", path("other"), "--out-dir", path("outs")});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.output.contains("would both be written to " + path("outs/in.wav"))) << r.output;

    // Gathers file names from the folder and everything below it. Both inputs are called in.wav
    // and removeString drops every match, so whatever remains was left by a refused run.
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        left.add(entry.getFile().getFileName());
    left.removeString("in.wav");
    EXPECT_TRUE(left.isEmpty()) << left.joinIntoString(" ");
}

// Four files go in: a.wav, the damaged one and two from the folder. The damaged one comes second,
// so the outputs of the later files show that the batch went on. Each success is then rendered
// again by itself and compared byte for byte.
TEST_F(CliFixture, ABatchRendersEachFileAsAloneAndCarriesOnPastAFailure)
{
    const auto picture = writePicture("picture.png", makePicture(40, 30,
                                                                 [](juce::Graphics& g)
                                                                 {
                                                                     g.fillAll(juce::Colours::black);
                                                                     g.setColour(juce::Colours::white);
                                                                     g.fillRect(0, 0, 20, 15);
                                                                 }));
    const auto inputs = folder.getChildFile("inputs");
    inputs.createDirectory();
    writeWav("inputs/b-mono.wav", makeNoise(1, 9000, 0.2f, 2), 44100.0);
    writeWav("inputs/c-stereo.wav", makeNoise(2, 7000, 0.2f, 3), 48000.0);
    // If this were picked up, the summary below would count 5 files instead of 4.
    inputs.getChildFile("notes.txt").replaceWithText("not audio, and not taken from a folder");
    const auto first = writeWav("a.wav", makeNoise(2, 5000, 0.2f, 1), 48000.0);
    const auto damaged = folder.getChildFile("damaged.wav");
    // Named explicitly and with a .wav extension, so it is attempted and fails only when it is
    // read.
    damaged.replaceWithText("RIFF but not really");
    const auto out = folder.getChildFile("out");
    out.createDirectory();

    // Shared by the batch and the single renders, so that a difference between them can come only
    // from batching.
    const juce::StringArray settings{"--image", picture,    "--bits", "16",
                                     "--set",   "depth=0.7", "--tail", "0.2"};
    juce::StringArray batch{"render",
                            "--in",
                            first,
                            "--in",
                            damaged.getFullPathName(),
                            "--in",
                            inputs.getFullPathName(),
                            "--out-dir",
                            out.getFullPathName(),
                            "--format",
                            "flac",
                            "--jobs",
                            "2"};
    batch.addArray(settings);
    const auto r = run(batch);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(r.output.contains("damaged.wav failed: Couldn't read damaged.wav")) << r.output;
    EXPECT_TRUE(r.output.contains("1 of 4 files failed: damaged.wav")) << r.output;
    EXPECT_FALSE(out.getChildFile("damaged.flac").exists());

    // The inputs differ in length, and b-mono.wav also in channel count and rate, so anything
    // carried over from one file to the next would show up in the bytes.
    const std::pair<juce::String, const char*> rendered[] = {
        {first, "a.flac"},
        {inputs.getChildFile("b-mono.wav").getFullPathName(), "b-mono.flac"},
        {inputs.getChildFile("c-stereo.wav").getFullPathName(), "c-stereo.flac"}};
    for (const auto& [input, name] : rendered)
    {
        EXPECT_TRUE(r.output.contains(juce::String(name) + " (")) << name << "\n" << r.output;
        juce::StringArray alone{"render", "--in", input, "--out", path(juce::String("alone-") + name)};
        alone.addArray(settings);
        ASSERT_EQ(run(alone).exitCode, 0) << name;
        // The outputs are dithered 16-bit files, so the noise must not depend on a file's place in
        // the batch or on the number of jobs.
        EXPECT_TRUE(sameBytes(out.getChildFile(name).getFullPathName(), path(juce::String("alone-") + name)))
            << name << " differs from its render alone";
    }
    // Three successes and nothing else: no file for the failed input and no unfinished leftovers.
    EXPECT_EQ(out.getNumberOfChildFiles(juce::File::findFiles), 3);
}
