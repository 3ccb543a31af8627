// The command line's files: what it reads, what it refuses and why, and what it leaves behind.
#include "CliFixture.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
// The channels share 440 Hz but differ in the upper tone (3000 Hz, 3500 Hz), so swapped or merged
// channels show up as an error. The peak stays within 0.6, which keeps integer formats from
// clipping.
Signal twoTones(int channels, int length, double rate)
{
    Signal s(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length)));
    for (size_t c = 0; c < s.size(); ++c)
        for (size_t i = 0; i < s[c].size(); ++i)
        {
            const auto t = static_cast<double>(i) / rate;
            s[c][i] = static_cast<float>(0.3 * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * t) +
                                         0.3 * std::sin(2.0 * juce::MathConstants<double>::pi *
                                                        (3000.0 + 500.0 * static_cast<double>(c)) * t));
        }
    return s;
}

// Writes through libsndfile, which knows every format users bring.
bool writeWithSndfile(const juce::File& file, const Signal& signal, int rate, int format)
{
    // Zeroed first, since libsndfile also reads the fields not set here.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(signal.size());
    info.format = format;
    auto* handle = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    std::vector<float> interleaved;
    // libsndfile takes frames interleaved: sample 0 of each channel, then sample 1. The channels
    // must be equally long.
    for (size_t i = 0; i < signal[0].size(); ++i)
        for (const auto& channel : signal)
            interleaved.push_back(channel[i]);
    const auto frames = static_cast<sf_count_t>(signal[0].size());
    const bool ok = sf_writef_float(handle, interleaved.data(), frames) == frames;
    // The close comes first in the expression, so the handle is released after a short write too,
    // and an error while flushing still counts as a failure.
    return sf_close(handle) == 0 && ok;
}

struct Format
{
    const char* file;
    int format;
    int channels;
    // A 16-bit step is 1 / 32768, about 3.05e-5, and rounding stays within about half of that,
    // hence 3e-5 for the 16-bit file. Vorbis is lossy and gets a far wider bound.
    double maxRmsError; // lossless formats give the samples back
};

// Each file is rendered with the EQ off and no tail, so the output should be the input again: same
// rate, channel count, length and, within the format's error, the same samples.
TEST_F(CliFixture, ReadsTheInputFormatsUsersHave)
{
    const Format formats[] = {
        {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 1e-6},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 1e-6},
        {"pcm24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 1e-6},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 3e-5},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 0.01},
    };
    const int rate = 44100;
    for (const auto& f : formats)
    {
        const auto input = twoTones(f.channels, 20000, rate);
        const auto in = folder.getChildFile(f.file);
        ASSERT_TRUE(writeWithSndfile(in, input, rate, f.format)) << f.file;
        const auto r = run({"render", "--in", in.getFullPathName(), "--out", path("out.wav"), "--set",
                            "fx_eq_on=off", "--tail", "0"});
        ASSERT_EQ(r.exitCode, 0) << f.file << "\n" << r.output;
        const auto out = readWav(path("out.wav"));
        EXPECT_EQ(out.rate, rate) << f.file;
        // Fatal checks on channel count and length come before the comparison, which indexes both
        // signals in step.
        ASSERT_EQ(out.samples.size(), input.size()) << f.file;
        for (size_t c = 0; c < input.size(); ++c)
        {
            ASSERT_EQ(out.samples[c].size(), input[c].size()) << f.file;
            std::vector<float> error(input[c].size());
            for (size_t i = 0; i < error.size(); ++i)
                error[i] = out.samples[c][i] - input[c][i];
            EXPECT_LT(rms(error, 0, error.size()), f.maxRmsError) << f.file << " channel " << c;
        }
    }
}

// A WAV file whose header states the given sample rate.
juce::String wavClaimingRate(CliFixture& fixture, const juce::String& name, int rate)
{
    // A valid 48 kHz file is written first and only its header is changed afterwards, so the
    // claimed rate is the one unusual thing about it.
    const auto file = juce::File(fixture.writeWav(name, makeNoise(2, 2000, 0.1f, 4), 48000.0));
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    auto* begin = static_cast<char*>(bytes.getData());
    // The search uses the four letters without the terminating zero, hence tag + 4.
    const char tag[] = "fmt ";
    auto* header = std::search(begin, begin + bytes.getSize(), tag, tag + 4);
    EXPECT_NE(header, begin + bytes.getSize()) << "no format chunk";
    // Offsets count from the tag: 4 bytes of name, 4 of size, 2 of format and 2 of channels put
    // the rate at 12, the bytes per second at 16 and the frame size at 20.
    const auto blockAlign = static_cast<int>(juce::ByteOrder::littleEndianShort(header + 20));
    // WAV numbers are little-endian: 768000 is 0x000BB800 and is stored as 00 B8 0B 00.
    const auto put = [](char* at, int value)
    {
        for (int b = 0; b < 4; ++b)
            at[b] = static_cast<char>((static_cast<juce::uint32>(value) >> (8 * b)) & 0xff);
    };
    put(header + 12, rate);
    // Bytes per second must agree with the new rate, or a reader could object to the inconsistency
    // instead of the rate.
    put(header + 16, rate * blockAlign);
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file.getFullPathName();
}

TEST_F(CliFixture, SampleRatesFrom8kTo768kAreTakenOthersRefused)
{
    // Both limits are inclusive, so each is tried together with its nearest neighbour outside.
    const std::pair<int, bool> cases[] = {{1000, false},  {7999, false},   {8000, true},
                                          {768000, true}, {768001, false}, {4000000, false}};
    for (const auto& [rate, taken] : cases)
    {
        const auto in = wavClaimingRate(*this, "rate.wav", rate);
        const auto r = run({"render", "--in", in, "--out", path("out.wav"), "--tail", "0"});
        if (taken)
        {
            ASSERT_EQ(r.exitCode, 0) << rate << "\n" << r.output;
            EXPECT_EQ(readWav(path("out.wav")).rate, rate);
            // Removed so that a later refused rate can be checked for having written no output.
            juce::File(path("out.wav")).deleteFile();
        }
        else
        {
            EXPECT_EQ(r.exitCode, 1) << rate << "\n" << r.output;
            EXPECT_TRUE(r.output.contains("sample rate of " + juce::String(rate) + " Hz")) << r.output;
            EXPECT_TRUE(r.output.contains("8 kHz to 768 kHz")) << r.output;
            // No line break inside the trimmed output: the refusal is a single line.
            EXPECT_EQ(r.output.trimEnd().indexOfChar('\n'), -1) << r.output;
            EXPECT_FALSE(juce::File(path("out.wav")).exists()) << rate;
        }
    }
}

TEST_F(CliFixture, AFileItMayNotOpenIsReportedAsSuch)
{
    // The file itself is valid; its permissions are the only reason to refuse it.
    const auto in = juce::File(writeWav("locked.wav", makeNoise(1, 1000, 0.1f, 2), 48000.0));
    ASSERT_EQ(chmod(in.getFullPathName().toRawUTF8(), 0), 0);
    // Root reads every file, so run as nobody then; nobody may still write to the folder.
    const auto asRoot = geteuid() == 0;
    if (asRoot)
    {
        // Without this, a missing out.wav could be due to the folder instead of the refused input.
        ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0777), 0);
    }
    // Supplementary groups are dropped too, so none of root's rights come along. For an ordinary
    // user the launcher is empty and the command runs directly.
    const auto launcher =
        asRoot ? juce::StringArray{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"}
               : juce::StringArray{};
    const auto r = run({"render", "--in", in.getFullPathName(), "--out", path("out.wav")}, launcher);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(r.output.startsWith("tessarine: Couldn't read locked.wav: permission denied")) << r.output;
    EXPECT_FALSE(juce::File(path("out.wav")).exists());
}

// Four broken variants are made from one state that the command line saved itself. Each must give
// the same single message and no output, and the undamaged file is rendered at the end to show
// that the refusals come from the damage.
TEST_F(CliFixture, DamagedOrForeignStatesAreRefusedBeforeAnythingRuns)
{
    const auto picture = writePicture("p.png", upperHalfWhitePng());
    ASSERT_EQ(run({"state", "save", "--out", path("good.tessarine"), "--image", picture}).exitCode, 0);
    juce::MemoryBlock good;
    ASSERT_TRUE(juce::File(path("good.tessarine")).loadFileAsData(good));
    ASSERT_GT(good.getSize(), 100u);
    // Points into good, which therefore has to stay unchanged; the variants below are built from
    // copies.
    const auto* bytes = static_cast<const char*>(good.getData());

    // The stream starts with the root's type and its property count (a compressed int: one size byte, then
    // the value's bytes); a huge count makes JUCE's reader loop for minutes.
    const juce::String type("TessarineState");
    // Confirms the layout that the byte offsets below rely on.
    ASSERT_EQ(juce::String::fromUTF8(bytes, type.length()), type);
    // The extra 1 skips the zero that ends the type name: 14 letters put the count at offset 15.
    const auto countAt = static_cast<size_t>(type.length() + 1);
    juce::MemoryBlock hugeCount(bytes, countAt);
    // The size byte says four value bytes follow, lowest first: 0x7fffffff, or 2147483647
    // properties.
    const unsigned char count[] = {4, 0xff, 0xff, 0xff, 0x7f};
    hugeCount.append(count, sizeof(count));
    // Continues after the original count, whose length is in its own first byte: if that byte is
    // 1, copying resumes at 15 + 1 + 1 = 17.
    hugeCount.append(bytes + countAt + 1 + static_cast<unsigned char>(bytes[countAt]),
                     good.getSize() - countAt - 1 - static_cast<unsigned char>(bytes[countAt]));
    juce::MemoryBlock otherRoot(good);
    // Changes only the case of the first letter, so the stream stays well formed but its root has
    // another type.
    static_cast<char*>(otherRoot.getData())[0] = 't';
    juce::MemoryBlock trailing(good);
    // The state is complete here, so only a check for leftover bytes can refuse it.
    trailing.append("\0\0\0\0", 4);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"cut.tessarine", juce::MemoryBlock(bytes, good.getSize() / 2)},
        {"count.tessarine", hugeCount},
        {"other.tessarine", otherRoot},
        {"trailing.tessarine", trailing},
    };
    const auto in = writeWav("in.wav", makeNoise(2, 1000, 0.1f, 3), 48000.0);
    for (const auto& [name, state] : cases)
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(state.getData(), state.getSize());
        const auto r =
            run({"render", "--in", in, "--out", path("out.wav"), "--state", file.getFullPathName()});
        EXPECT_EQ(r.exitCode, 1) << name << "\n" << r.output;
        // Compares the whole output, so an additional line would fail as well.
        EXPECT_EQ(r.output.trimEnd(),
                  "tessarine: " + juce::String(name) + " is not a Tessarine state file, or it is damaged");
        EXPECT_FALSE(juce::File(path("out.wav")).exists()) << name;
    }
    // The same file undamaged is taken.
    EXPECT_EQ(
        run({"render", "--in", in, "--out", path("out.wav"), "--state", path("good.tessarine")}).exitCode, 0);
}

TEST_F(CliFixture, AFailedWriteEndsTheCommandAndLeavesNoFile)
{
    // Noise compresses badly, so every output is well past the limit.
    const auto noise =
        writePicture("noise.png", makePicture(160, 120,
                                              [](juce::Graphics& g)
                                              {
                                                  // A fixed seed gives the same picture, and so
                                                  // similar file sizes, on each run.
                                                  juce::Random random(7);
                                                  for (int y = 0; y < 120; ++y)
                                                      for (int x = 0; x < 160; ++x)
                                                      {
                                                          g.setColour(juce::Colour(random.nextInt()));
                                                          g.fillRect(x, y, 1, 1);
                                                      }
                                              }));
    const auto in = writeWav("in.wav", makeNoise(2, 20000, 0.1f, 3), 48000.0);
    // Covers each kind of file the commands write: WAV, state, PNG, PFM and the demo's set.
    const juce::StringArray commands[] = {
        {"render", "--in", in, "--out", path("out.wav")},
        {"state", "save", "--image", noise, "--out", path("out.tessarine")},
        {"grid", "--image", noise, "--out", path("out.png")},
        {"grid", "--image", noise, "--out", path("out.pfm")},
        {"mask", "--image", noise, "--out", path("out.pfm")},
        {"demo", "--seconds", "1", "--out-dir", path("demo")},
    };
    // A 4 KiB file-size limit on the command only.
    const juce::StringArray limited{"bash", "-c", "ulimit -f 4 && exec \"$0\" \"$@\""};
    for (const auto& args : commands)
    {
        // bash -c takes the word after its script as $0 and the rest as $@, so the program runs
        // with its own arguments. exec puts it in the shell's place, under the limit the shell has
        // just set.
        const auto r = run(args, limited);
        EXPECT_EQ(r.exitCode, 1) << args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.startsWith("tessarine: Couldn't write ")) << r.output;
        // The system's own text for exceeding a file-size limit, so the message has to carry the
        // actual cause.
        EXPECT_TRUE(r.output.contains(": File too large")) << r.output;
        EXPECT_EQ(r.output.trimEnd().indexOfChar('\n'), -1) << r.output;
        // Only the inputs are left (and the demo's picture, written first, which fits).
        juce::StringArray left;
        // Searches subfolders as well, so partial or temporary files count wherever they were
        // left, including inside the demo folder.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
            left.add(entry.getFile().getFileName());
        left.removeString("in.wav");
        left.removeString("noise.png");
        left.removeString("demo-picture.png");
        EXPECT_TRUE(left.isEmpty()) << args.joinIntoString(" ") << ": " << left.joinIntoString(" ");
        juce::File(path("demo")).deleteRecursively();
    }
}

// sox reads every sample with the format it was written in. Its one complaint about libsndfile's float WAV
// header (the 16-byte format chunk, which hosts and libsndfile itself read) is the only one allowed.
TEST_F(CliFixture, WrittenWavFilesAreReadBySoxAsWritten)
{
    // Mono here and stereo in the demo, so the channel check below covers both counts.
    const auto in = writeWav("in.wav", makeNoise(1, 4800, 0.1f, 3), 48000.0);
    ASSERT_EQ(run({"render", "--in", in, "--out", path("out.wav"), "--tail", "0"}).exitCode, 0);
    ASSERT_EQ(run({"render", "--in", in, "--out", path("out16.wav"), "--tail", "0", "--bits", "16"}).exitCode,
              0);
    ASSERT_EQ(run({"demo", "--seconds", "1", "--out-dir", path("demo")}).exitCode, 0);
    const char* const float32 = "Sample Encoding: 32-bit Floating Point PCM";
    const std::tuple<juce::String, const char*, const char*> files[] = {
        {path("out.wav"), "Channels       : 1", float32},
        {path("out16.wav"), "Channels       : 1", "Sample Encoding: 16-bit Signed Integer PCM"},
        {path("demo/demo-input.wav"), "Channels       : 2", float32},
        {path("demo/demo-output.wav"), "Channels       : 2", float32}};
    // Takes out the one tolerated message first; if "warn" still occurs in any case, something
    // else was wrong.
    const auto complaints = [](juce::String text)
    {
        return text.replace("sox WARN wav: wave header missing extended part of fmt chunk", "")
            .containsIgnoreCase("warn");
    };
    for (const auto& [file, channels, encoding] : files)
    {
        // This call reads only the header; the second one below decodes the samples.
        juce::ChildProcess info;
        ASSERT_TRUE(info.start(juce::StringArray{"sox", "--i", file}));
        // Reading until the output ends comes before asking for the exit code, which is only
        // meaningful once sox has finished.
        const auto text = info.readAllProcessOutput();
        EXPECT_EQ(info.getExitCode(), 0u) << text;
        EXPECT_TRUE(text.contains(encoding)) << text;
        EXPECT_TRUE(text.contains(channels)) << text;
        EXPECT_TRUE(text.contains("Sample Rate    : 48000")) << text;
        EXPECT_FALSE(complaints(text)) << text;

        juce::ChildProcess stat;
        // With -n there is no output file, so sox reads the audio through just to compute its
        // statistics.
        ASSERT_TRUE(stat.start(juce::StringArray{"sox", file, "-n", "stat"}));
        const auto statText = stat.readAllProcessOutput();
        EXPECT_EQ(stat.getExitCode(), 0u) << statText;
        EXPECT_TRUE(statText.contains("Samples read:")) << statText;
        EXPECT_FALSE(complaints(statText)) << file << "\n" << statText;
    }
}

TEST_F(CliFixture, EveryCommandExplainsItselfWithHelp)
{
    const auto overview = run({"--help"});
    ASSERT_EQ(overview.exitCode, 0);
    for (const auto* name : {"params", "render", "grid", "mask", "state", "demo", "snapshot"})
    {
        // The space after the name makes it match as a whole word and not as the start of a longer
        // one.
        EXPECT_TRUE(overview.output.contains(juce::String("tessarine ") + name + " ")) << name;
        for (const auto* flag : {"--help", "-h"})
        {
            const auto r = run({name, flag});
            EXPECT_EQ(r.exitCode, 0) << name << " " << flag;
            EXPECT_TRUE(r.output.startsWith(juce::String("usage: tessarine ") + name + " ")) << r.output;
            // Only the usage: nothing ran and nothing was written.
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << name;
        }
    }
}

// Renders a short burst through settings with different decays, finds the last loud sample in the
// output and checks how much quiet follows it.
TEST_F(CliFixture, AutomaticTailLastsUntilTheOutputHasBeenQuietFor100ms)
{
    const double rate = 48000.0;
    // -90 dB as a linear amplitude: 10^-4.5, about 3.16e-5.
    const auto quiet = std::pow(10.0, -90.0 / 20.0);
    // Slack for the length checks: the end may fall up to one block after the quiet run is
    // complete.
    const auto block = 512u;
    struct Case
    {
        const char* name;
        std::vector<const char*> settings;
        // The burst lasts 0.2 s, so echoes 0.6 s apart leave gaps of about 0.4 s. A plain 100 ms
        // window would stop in the first gap and lose the later echoes, so the spacing is added to
        // the quiet that is required.
        double echoSeconds; // the delay's spacing, which must not end the tail
        double minimumTail; // seconds past the input
    };
    const Case cases[] = {
        {"dry", {"fx_eq_on=off"}, 0.0, 0.1},
        {"echoes", {"fx_eq_on=off", "fx_delay_on=on", "fx_delay_time=600", "fx_delay_fb=0.6"}, 0.6, 2.5},
        {"reverb", {"fx_eq_on=off", "fx_reverb_on=on", "fx_reverb_size=1", "fx_reverb_mix=1"}, 0.0, 0.5},
    };
    // 9600 frames at 48 kHz are 0.2 s; the length checks below subtract the same number.
    Signal burst = makeNoise(2, 9600, 0.5f, 9);
    const auto in = writeWav("burst.wav", burst, rate, 32);
    for (const auto& c : cases)
    {
        juce::StringArray args{"render", "--in", in, "--out", path("out.wav"), "--tail", "auto"};
        // Each setting needs a --set flag of its own.
        for (const auto* s : c.settings)
            args.addArray(juce::StringArray{"--set", s});
        const auto r = run(args);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
        const auto out = readWav(path("out.wav")).samples;
        ASSERT_EQ(out.size(), 2u);
        // The last loud position over both channels, so the tail has to wait for whichever one
        // rings longer.
        size_t lastLoud = 0;
        for (const auto& channel : out)
            for (size_t i = 0; i < channel.size(); ++i)
                if (std::abs(channel[i]) >= quiet)
                    lastLoud = std::max(lastLoud, i);
        const auto length = out[0].size();
        // Without echoes this is 0.1 * 48000 = 4800 frames; with them it is 0.7 * 48000 = 33600.
        const auto quietRun = static_cast<size_t>(std::lround((0.1 + c.echoSeconds) * rate));
        // Frames after the last loud one, so the dry case must end with 4800 to 5312 quiet frames.
        // Too few means the tail was cut early, too many that it ran on.
        EXPECT_GE(length - lastLoud - 1, quietRun) << c.name;
        EXPECT_LE(length - lastLoud - 1, quietRun + block) << c.name;
        // Shows that the effect really rang on past the input. The subtraction is done in double,
        // so an output shorter than the input gives a negative number and not a huge unsigned one.
        EXPECT_GT(static_cast<double>(length) - 9600.0, c.minimumTail * rate) << c.name;
        // An automatic tail has to stay within a minute, give or take a block, however slowly the
        // effect decays.
        EXPECT_LT(static_cast<double>(length) - 9600.0, 60.0 * rate + block) << c.name;
    }
}
} // namespace
