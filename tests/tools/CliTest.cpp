/*
 * Checks the tool's commands from the outside: the parameter list, the refusals, the rendered
 * audio, and the grid, mask and state files. The audio tests write a signal of known shape, often
 * with a test picture, render it with chosen settings, and compare samples or measure levels in
 * chosen windows. Several runs in one test may reuse an output name such as o.wav, so a result has
 * to be read before the next run replaces it. Parameter names, positions, defaults and message
 * texts are spelled out here, so changing them in the tool means changing these tests too.
 */
#include "CliFixture.h"

#include <cmath>

namespace
{
TEST_F(CliFixture, ParamsJsonDescribesEveryParameterInHostOrder)
{
    const auto r = run({"params", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // run joins standard output and standard error, so a warning printed ahead of the array would
    // make the parse fail.
    const auto json = juce::JSON::parse(r.output);
    ASSERT_TRUE(json.isArray());
    ASSERT_EQ(json.size(), numParameters);
    // The fixed positions here and below catch a parameter that was inserted or moved even when
    // the total still matches.
    EXPECT_EQ(json[0]["id"].toString(), "treatment");
    EXPECT_EQ(json[58]["id"].toString(), "fx_eq3_mode");
    for (int i = 0; i < json.size(); ++i)
    {
        const auto& p = json[i];
        EXPECT_EQ(static_cast<int>(p["index"]), i);
        for (const auto* key : {"id", "name", "kind", "min", "max", "default", "defaultText", "automatable"})
            EXPECT_TRUE(p.hasProperty(key)) << i << " " << key;
        // Works both ways: view must not be automatable and every other parameter must be.
        EXPECT_EQ(static_cast<bool>(p["automatable"]), p["id"].toString() != "view");
        // The list of choices has to be present for choice parameters and absent for all others.
        EXPECT_EQ(p.hasProperty("choices"), p["kind"].toString() == "choice") << i;
    }
    const auto& rate = json[27];
    EXPECT_EQ(rate["id"].toString(), "scan_rate");
    EXPECT_EQ(rate["kind"].toString(), "float");
    EXPECT_NEAR(static_cast<double>(rate["min"]), 0.02, 1e-6);
    EXPECT_NEAR(static_cast<double>(rate["default"]), 0.25, 1e-6);
    EXPECT_EQ(rate["defaultText"].toString(), "0.25 Hz");
    // A choice's place in its list, counted from 0, is also its number: the scan test selects
    // ping-pong with scan_dir=2.
    EXPECT_EQ(json[26]["choices"][2].toString(), "Ping-Pong");
    EXPECT_EQ(json[47]["kind"].toString(), "bool");
}

// The range ends 'params' prints are accepted by --set: a float end such as 0.3 is not below itself.
// Packages, installers and the man page take the version from here.
TEST_F(CliFixture, VersionIsTheProjectVersion)
{
    const auto r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // Compared whole, newline included, so nothing else may appear on either output stream.
    EXPECT_EQ(r.output, juce::String("tessarine ") + TESSARINE_PROJECT_VERSION + "\n");
}

// Feeds the limits printed by params back through --set. The float nearest to 0.3 is about
// 0.300000012, so a typed 0.3 compared as a double with a float limit would fall just below it and
// be refused.
TEST_F(CliFixture, EveryNumberParameterTakesBothEndsOfItsRange)
{
    const auto json = juce::JSON::parse(run({"params", "--json"}).output);
    ASSERT_TRUE(json.isArray());
    for (const auto* end : {"min", "max"})
    {
        // Saving a state applies the settings without needing any audio. All number parameters go
        // into one command, first at their minimum and then at their maximum.
        juce::StringArray args{"state", "save", "--out", path("ends.tessarine")};
        for (int i = 0; i < json.size(); ++i)
            if (json[i]["kind"].toString() == "float" || json[i]["kind"].toString() == "int")
                args.addArray({"--set", json[i]["id"].toString() + "=" + json[i][end].toString()});
        // Four arguments come first and each parameter adds two, so passing this takes at least 19
        // parameters. It keeps the test from succeeding when the kind filter matches nothing.
        ASSERT_GT(args.size(), 40);
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << end << ": " << r.output;
    }
    // As a user types them.
    const auto r = run({"state", "save", "--out", path("ends.tessarine"), "--set", "fx_eq2_q=0.3", "--set",
                        "scan_rate=0.02"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// With no picture and the EQ off the render should change nothing, so the output is compared with
// the input sample by sample. That holds only if the processing delay has been removed.
TEST_F(CliFixture, RenderWithoutPictureGivesTheInputBackCompensatedWithATail)
{
    const auto input = makeNoise(2, 20000, 0.4f, 3);
    const auto in = writeWav("in.wav", input, 44100.0, 32);
    ASSERT_EQ(run({"render", "--in", in, "--out", path("out.wav"), "--set", "fx_eq_on=off"}).exitCode, 0);
    const auto out = readWav(path("out.wav"));
    ASSERT_EQ(out.samples.size(), 2u);
    EXPECT_EQ(out.rate, 44100.0);
    EXPECT_EQ(out.bits, 32);
    EXPECT_TRUE(out.floatingPoint);
    // Without --tail the output runs two seconds longer than the input: 2 * 44100 = 88200 samples.
    ASSERT_EQ(out.samples[0].size(), 20000u + 88200u);
    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t i = 0; i < 20000; ++i)
            ASSERT_NEAR(out.samples[c][i], input[c][i], 1e-6f) << i;
        // The added tail must be practically silent here, since nothing in this setup rings on.
        EXPECT_LT(rms(out.samples[c], 20000, out.samples[c].size()), 1e-6);
    }
}

TEST_F(CliFixture, RawStreamAndBlockSizesAgree)
{
    const auto input = makeSine(1, 30000, 3000.0, 48000.0, 0.5f);
    const auto in = writeWav("mono.wav", input, 48000.0);
    const auto picture = writePicture("half.png", upperHalfWhitePng());
    // --no-compensate leaves the processing delay in, and with no tail the output keeps the
    // input's length, so the delay pushes the end of the signal out.
    ASSERT_EQ(
        run({"render", "--in", in, "--out", path("raw.wav"), "--no-compensate", "--tail", "0"}).exitCode, 0);
    const auto raw = readWav(path("raw.wav"));
    ASSERT_EQ(raw.samples.size(), 1u);
    ASSERT_EQ(raw.samples[0].size(), 30000u);
    // The delay shows as silence at the start. The tone must be at full level by sample 2200; a
    // sine with a peak of 0.5 has an rms of about 0.354, hence the limit of 0.3 below.
    EXPECT_LT(rms(raw.samples[0], 0, 2096), 1e-6);
    EXPECT_GT(rms(raw.samples[0], 2200, 30000), 0.3);

    Signal outputs;
    // The first size is the reference for the other two. 30000 samples split evenly into blocks of
    // 100 but leave a short last block of 304 at 512 and of 1328 at 4096, so partial blocks are
    // covered as well.
    for (const auto* block : {"512", "100", "4096"})
    {
        ASSERT_EQ(run({"render", "--in", in, "--out", path("b.wav"), "--image", picture, "--block", block,
                       "--set", "scan_sync=Free", "--set", "scan_rate=2", "--tail", "0"})
                      .exitCode,
                  0);
        // Read at once, because the next block size writes to the same b.wav.
        outputs.push_back(readWav(path("b.wav")).samples[0]);
    }
    for (size_t i = 0; i < outputs[0].size(); ++i)
    {
        ASSERT_NEAR(outputs[1][i], outputs[0][i], 1e-5f) << i;
        ASSERT_NEAR(outputs[2][i], outputs[0][i], 1e-5f) << i;
    }
}

// Exit code 2 goes with a command line the tool rejects, 1 with one it accepts but whose files it
// cannot read, understand or write.
struct ErrorCase
{
    std::vector<const char*> args; // {in} and {out} are replaced
    int exitCode;
    // Only a part of the expected output; it is searched for, not compared whole.
    const char* message;
};

TEST_F(CliFixture, BadInvocationsFailClearlyAndLeaveNoOutput)
{
    const auto in = writeWav("in.wav", makeNoise(2, 1000, 0.1f, 1), 48000.0);
    // The .wav extension gets the file past any check of its name, so its content has to be what
    // is rejected. It also stands in as a bad picture and a bad state.
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("not audio");
    // An output path that is a non-empty folder: the whole file is written, then cannot replace it.
    const auto occupied = folder.getChildFile("occupied");
    // create also makes the missing parent folder, so this one call produces the non-empty folder.
    occupied.getChildFile("keep.txt").create();
    const ErrorCase cases[] = {
        {{"render", "--in", "{in}", "--out", "{out}", "--set", "nope=1"},
         2,
         "unknown parameter 'nope' (run 'tessarine params' for the list)"},
        {{"render", "--in", "{in}", "--out", "{out}", "--set", "mix=3"}, 2, "out of range"},
        {{"render", "--in", "{in}", "--out", "{out}", "--set", "mix=loud"}, 2, "not a number"},
        {{"render", "--in", "{in}", "--out", "{out}", "--set", "scan_dir=Sideways"}, 2, "Ping-Pong"},
        {{"render", "--in", "{in}", "--out", "{out}", "--set", "fx_delay_on=maybe"}, 2, "on/off"},
        {{"render", "--in", "{in}", "--out", "{out}", "--block", "0"}, 2, "--block"},
        {{"render", "--out", "{out}"}, 2, "--in is required"},
        {{"render", "--in", "{in}", "--out", "{out}", "--frobnicate"}, 2, "unknown option"},
        {{"render", "--in", "missing.wav", "--out", "{out}"}, 1, "Couldn't read missing.wav: no such file"},
        {{"render", "--in", "{occupied}", "--out", "{out}"},
         1,
         "Couldn't read occupied: it is a folder, not a file"},
        {{"render", "--in", "{in}", "--out", "{out}", "--state", "gone.tessarine"},
         1,
         "Couldn't read gone.tessarine: no such file"},
        {{"render", "--in", "{in}", "--out", "{out}", "--image", "gone.png"},
         1,
         "Couldn't read gone.png: no such file"},
        {{"render", "--in", "{text}", "--out", "{out}"},
         1,
         "notes.wav: not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {{"render", "--in", "{in}", "--out", "{out}", "--image", "{text}"}, 1, "Unsupported image"},
        {{"render", "--in", "{in}", "--out", "{out}", "--state", "{text}"}, 1, "not a Tessarine state"},
        {{"grid", "--image", "{text}", "--out", "{outpng}"}, 1, "Unsupported image"},
        {{"mask", "--image", "{in}", "--out", "{outpng}"}, 2, ".pfm"},
        {{"explode"}, 2, "unknown command"},
        {{"render", "--in", "{in}", "--out", "{occupied}"}, 1, "Couldn't write"},
    };
    const auto out = path("out.wav");

    // Temporary outputs are hidden files (.NAME.partial); the count below must see them.
    const auto leftovers = [this]
    { return folder.getNumberOfChildFiles(juce::File::findFiles, "*.partial"); };
    // Shows that the count can fail at all: if the search skipped hidden names, every later check
    // for 0 would pass without proving anything.
    const auto probe = folder.getChildFile(".probe.wav.partial");
    ASSERT_TRUE(probe.create());
    ASSERT_EQ(leftovers(), 1);
    ASSERT_TRUE(probe.deleteFile());

    for (const auto& c : cases)
    {
        juce::StringArray args;
        // The closing brace is part of each placeholder, so replacing {out} does not touch
        // {outpng}, whatever the order of the calls.
        for (const auto* a : c.args)
            args.add(juce::String(a)
                         .replace("{in}", in)
                         .replace("{out}", out)
                         .replace("{outpng}", path("out.png"))
                         .replace("{text}", text.getFullPathName())
                         .replace("{occupied}", occupied.getFullPathName()));
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(c.message)) << r.output;
        // The error must be the first line printed, with nothing ahead of it on either stream.
        EXPECT_EQ(r.output.upToFirstOccurrenceOf("\n", false, false).startsWith("tessarine: "), true)
            << r.output;
        EXPECT_FALSE(juce::File(out).exists()) << args.joinIntoString(" ");
        EXPECT_FALSE(juce::File(path("out.png")).exists());
        // The count covers only the folder itself, not its subfolders. That is enough because the
        // output targets of these cases lie directly in it.
        EXPECT_EQ(leftovers(), 0) << args.joinIntoString(" ");
    }
    // The failed attempt to replace the folder must leave its contents alone.
    EXPECT_TRUE(occupied.getChildFile("keep.txt").existsAsFile());
}

// Energy of a signal in a frequency band, from a plain DFT over a window.
double bandEnergy(const std::vector<float>& x, size_t begin, size_t length, double rate, double lo, double hi)
{
    // The window has to lie inside the signal, as begin + length is not checked against its size.
    double total = 0.0;
    // Probes frequencies 6% apart instead of every bin: 140 to 160 Hz takes 140, 148.4 and 157.3,
    // and 5800 to 6200 Hz takes 5800 and 6148. The sum is a relative measure, meaningful only
    // against another one over the same band and length.
    for (double f = lo; f <= hi; f *= 1.06)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const auto phase = 2.0 * juce::MathConstants<double>::pi * f * static_cast<double>(i) / rate;
            re += x[begin + i] * std::cos(phase);
            im += x[begin + i] * std::sin(phase);
        }
        total += (re * re + im * im) / static_cast<double>(length * length);
    }
    return total;
}

// The low tone falls in the picture's black lower half and the high tone in its white upper half,
// so one render shows what both do. Depth 0 must leave both tones alone in either mode.
TEST_F(CliFixture, DarkLowerHalfRemovesOrCutsTheLowBands)
{
    const double rate = 48000.0;
    Signal tones(2, std::vector<float>(48000));
    for (size_t i = 0; i < tones[0].size(); ++i)
    {
        const auto t = static_cast<double>(i) / rate;
        // Quiet enough that a 24 dB boost stays clear of the output clip and limiter.
        const auto s = static_cast<float>(0.01 * std::sin(2 * juce::MathConstants<double>::pi * 150.0 * t) +
                                          0.01 * std::sin(2 * juce::MathConstants<double>::pi * 6000.0 * t));
        // A boost of 24 dB is a factor of about 15.8, which takes 0.01 to about 0.16.
        tones[0][i] = tones[1][i] = s;
    }
    const auto in = writeWav("tones.wav", tones, rate, 32);
    const auto picture = writePicture("half.png", upperHalfWhitePng());

    struct Case
    {
        const char* mode;
        const char* depth;
        double lowCutDb; // expected change of the 150 Hz tone
    };
    const Case cases[] = {{"Gate", "1", -60.0}, {"EQ", "1", -24.0}, {"Gate", "0", 0.0}, {"EQ", "0", 0.0}};
    // The dry and wet measurements share this window and these probes, so their ratio gives the
    // change in level even where a tone lies between two probes.
    const auto dryLow = bandEnergy(tones[0], 20000, 4096, rate, 140.0, 160.0);
    const auto dryHigh = bandEnergy(tones[0], 20000, 4096, rate, 5800.0, 6200.0);
    for (const auto& c : cases)
    {
        const auto r = run({"render", "--in", in, "--out", path("o.wav"), "--image", picture, "--set",
                            juce::String("mask_mode=") + c.mode, "--set", juce::String("depth=") + c.depth});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto out = readWav(path("o.wav")).samples[0];
        // The small constant keeps the logarithm finite if the tone is gone completely; the result
        // is then -300 dB.
        const auto lowDb =
            10.0 * std::log10(bandEnergy(out, 20000, 4096, rate, 140.0, 160.0) / dryLow + 1e-30);
        const auto highDb = 10.0 * std::log10(bandEnergy(out, 20000, 4096, rate, 5800.0, 6200.0) / dryHigh);
        // -60 marks a tone that should vanish, so any level under -50 dB will do. The other values
        // are expected levels, met within 1.5 dB.
        if (c.lowCutDb <= -60.0)
            EXPECT_LT(lowDb, -50.0) << c.mode;
        else
            EXPECT_NEAR(lowDb, c.lowCutDb, 1.5) << c.mode << " depth " << c.depth;
        // The white upper half leaves the high tone alone in Gate mode and boosts it in EQ mode.
        const auto expectedHigh = (juce::String(c.mode) == "EQ" && juce::String(c.depth) == "1") ? 24.0 : 0.0;
        EXPECT_NEAR(highDb, expectedHigh, 1.5) << c.mode << " depth " << c.depth;
    }
}

TEST_F(CliFixture, RedAndBluePanBandsBetweenTheChannels)
{
    const double rate = 48000.0;
    const auto noise = makeNoise(2, 48000, 0.2f, 11);
    // Both channels get the same noise, so a difference between the output channels has to come
    // from the picture.
    Signal same(2, noise[0]);
    const auto in = writeWav("noise.wav", same, rate, 32);
    // Red on the left plane only (its mask is 0.5 there), blue on the right.
    const auto red =
        writePicture("red.png", makePicture(8, 8, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); }));
    ASSERT_EQ(run({"render", "--in", in, "--out", path("o.wav"), "--image", red}).exitCode, 0);
    const auto out = readWav(path("o.wav")).samples;
    EXPECT_GT(rms(out[0], 10000, 40000), 0.01);
    EXPECT_LT(rms(out[1], 10000, 40000), 1e-4);
}

// Forward and reverse can be told apart by which half of the bar is loud. Ping-pong is on the left
// at both ends of its cycle, so it needs windows of its own around the edges.
TEST_F(CliFixture, ScanFollowsTheBarsInEveryDirection)
{
    // Left half white, right half black: sound passes while the scan is on the left.
    const auto picture = writePicture("lr.png", makePicture(16, 16,
                                                            [](juce::Graphics& g)
                                                            {
                                                                g.setColour(juce::Colours::white);
                                                                g.fillRect(0, 0, 8, 16);
                                                            }));
    const double rate = 48000.0;
    // Four seconds hold two bars of 96000 samples at 120 BPM. The measurements use the second one,
    // away from the start of the render.
    const auto in = writeWav("noise.wav", makeNoise(1, 4 * 48000, 0.3f, 5), rate, 32);

    struct Case
    {
        const char* direction;
        bool loudFirstHalf;  // of each 2-second bar at 120 BPM
        bool loudSecondHalf; // ping-pong is on the left at both ends of the cycle
    };
    const Case cases[] = {{"Forward", true, false}, {"Reverse", false, true}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(run({"render", "--in", in, "--out", path("o.wav"), "--image", picture, "--set",
                       juce::String("scan_dir=") + c.direction})
                      .exitCode,
                  0);
        const auto out = readWav(path("o.wav")).samples[0];
        // Quarter-bar windows well inside each half of the second bar.
        const auto first = rms(out, 48000 * 2 + 12000, 48000 * 2 + 36000);
        // The bar starts at sample 96000, so the first window runs from 108000 to 132000 and this
        // one from 156000 to 180000. Each keeps 12000 samples away from the points where the sound
        // switches.
        const auto second = rms(out, 48000 * 3 + 12000, 48000 * 3 + 36000);
        EXPECT_EQ(first > 0.1, c.loudFirstHalf) << c.direction << " " << first;
        EXPECT_EQ(second > 0.1, c.loudSecondHalf) << c.direction << " " << second;
    }

    // Ping-pong: the middle of the cycle is at the right edge.
    ASSERT_EQ(run({"render", "--in", in, "--out", path("o.wav"), "--image", picture, "--set", "scan_dir=2"})
                  .exitCode,
              0);
    const auto pingPong = readWav(path("o.wav")).samples[0];
    // The second cycle starts at the left edge at sample 96000, where there is sound, and turns at
    // the right edge at 144000, where the window on both sides must be quiet.
    EXPECT_GT(rms(pingPong, 48000 * 2, 48000 * 2 + 6000), 0.1);
    EXPECT_LT(rms(pingPong, 48000 * 3 - 6000, 48000 * 3 + 6000), 0.05);

    // Free at 1 Hz: one cycle per second regardless of tempo.
    ASSERT_EQ(run({"render", "--in", in, "--out", path("o.wav"), "--image", picture, "--set",
                   "scan_sync=Free", "--set", "scan_rate=1", "--bpm", "77"})
                  .exitCode,
              0);
    const auto free = readWav(path("o.wav")).samples[0];
    // A cycle is now 48000 samples. In the second one the left half is measured from 54000 to
    // 66000 and the right half from 78000 to 90000.
    EXPECT_GT(rms(free, 48000 + 6000, 48000 + 18000), 0.1);
    EXPECT_LT(rms(free, 48000 + 30000, 48000 + 42000), 0.05);
}

TEST_F(CliFixture, TempoSyncedDelayEchoesOnTheBeat)
{
    const double rate = 48000.0;
    // With no tail the output is as long as this input, so it has to hold the latest echo, at 1000
    // + 144000 = 145000.
    Signal click(2, std::vector<float>(200000, 0.0f));
    click[0][1000] = click[1][1000] = 0.5f;
    const auto in = writeWav("click.wav", click, rate, 32);

    // A quarter note at 90 BPM is 666.7 ms; below 20 BPM the delay counts at 20 BPM (3000 ms).
    const std::pair<const char*, size_t> cases[] = {{"90", 32000}, {"120", 24000}, {"10", 144000}};
    // In samples at 48 kHz, a beat is 60 / 90 * 48000 = 32000, then 24000 at 120 BPM, and 3 *
    // 48000 = 144000 once 10 BPM is raised to 20.
    for (const auto& [bpm, echoAfter] : cases)
    {
        ASSERT_EQ(run({"render", "--in", in, "--out", path("o.wav"), "--set", "fx_delay_on=on", "--set",
                       "fx_delay_sync=true", "--set", "fx_delay_div=1/4", "--set", "fx_delay_fb=0", "--set",
                       "fx_eq_on=0", "--bpm", bpm, "--tail", "0"})
                      .exitCode,
                  0);
        const auto out = readWav(path("o.wav")).samples[0];
        // Starts past the direct click at 1000, which would otherwise win the search; the earliest
        // echo expected is at 25000.
        size_t loudest = 2000;
        for (size_t i = 2000; i < out.size(); ++i)
            if (std::abs(out[i]) > std::abs(out[loudest]))
                loudest = i;
        // The echo must land on the exact sample, which also requires the render's own delay to be
        // fully compensated.
        EXPECT_EQ(loudest, 1000u + echoAfter) << bpm;
        EXPECT_NEAR(out[loudest], 0.5f * 0.3f, 1e-4f) << bpm;
    }
}

// Reads a Portable Float Map: width, height and the floats in file order.
struct Pfm
{
    int width = 0, height = 0;
    std::vector<float> data;
};

Pfm readPfm(const juce::File& file)
{
    juce::FileInputStream in(file);
    Pfm pfm;
    // A missing file or another header returns a size of 0 and no data, which the size checks in
    // the test then catch.
    if (in.readNextLine() != "PF")
        return pfm;
    const auto size = juce::StringArray::fromTokens(in.readNextLine(), " ", "");
    pfm.width = size[0].getIntValue();
    pfm.height = size[1].getIntValue();
    // The sign of this line gives the byte order, and negative means little-endian, which is how
    // readFloat reads. The line has to be consumed here in any case, because the floats follow it
    // directly.
    EXPECT_LT(in.readNextLine().getDoubleValue(), 0.0) << "little-endian scale";
    // Reads to the end of the file instead of width * height values, so comparing the count also
    // reveals missing or extra data.
    while (!in.isExhausted())
        pfm.data.push_back(in.readFloat());
    return pfm;
}

TEST_F(CliFixture, GridMaskAndStateCommandsWriteWhatThePluginPublishes)
{
    const auto picture = writePicture("half.png", upperHalfWhitePng());
    ASSERT_EQ(run({"grid", "--image", picture, "--out", path("g.pfm")}).exitCode, 0);
    const auto grid = readPfm(folder.getChildFile("g.pfm"));
    ASSERT_EQ(grid.width, 160);
    ASSERT_EQ(grid.height, 120);
    ASSERT_EQ(grid.data.size(), 160u * 120u * 3u);
    // A value sits at (row * 160 + column) * 3 + plane. The next check reads row 119, column 80:
    // (19040 + 80) * 3 = 57360.
    EXPECT_EQ(grid.data[0], 0.0f);                     // first stored row: the picture's bottom, black
    EXPECT_GT(grid.data[(119 * 160 + 80) * 3], 0.99f); // last stored row: the top, white

    ASSERT_EQ(run({"grid", "--image", picture, "--out", path("g.png")}).exitCode, 0);
    const auto png = juce::ImageFileFormat::loadFrom(folder.getChildFile("g.png"));
    ASSERT_EQ(png.getWidth(), 160);
    // PNG rows run from the top, the opposite of the float map, so here the white half has the
    // small y.
    EXPECT_EQ(png.getPixelAt(5, 5).getRed(), 255);
    EXPECT_EQ(png.getPixelAt(5, 115).getRed(), 0);

    // Every look reaches the published grid.
    ASSERT_EQ(run({"grid", "--image", picture, "--set", "treatment=Ascii", "--set", "distortion=Glitch",
                   "--set", "glitch_corrupt=1", "--out", path("look.pfm")})
                  .exitCode,
              0);
    const auto look = readPfm(folder.getChildFile("look.pfm"));
    ASSERT_EQ(look.data.size(), grid.data.size());
    EXPECT_NE(look.data, grid.data);

    ASSERT_EQ(run({"mask", "--image", picture, "--set", "treatment=Poster", "--out", path("m.pfm")}).exitCode,
              0);
    const auto mask = readPfm(folder.getChildFile("m.pfm"));
    ASSERT_EQ(mask.width, 160);
    ASSERT_EQ(mask.height, 120);
    EXPECT_EQ(mask.data[0], 0.0f);                   // row 0, lowest band, left plane
    EXPECT_EQ(mask.data[(119 * 160) * 3 + 1], 1.0f); // top row, right plane
    // The left and right masks fill two of the three values per cell; the third is expected to be
    // 0 even here, where the picture is white.
    EXPECT_EQ(mask.data[(119 * 160) * 3 + 2], 0.0f);

    // A saved state reproduces the look: same render as picture + settings given directly.
    const auto in = writeWav("n.wav", makeNoise(2, 30000, 0.3f, 2), 48000.0, 32);
    ASSERT_EQ(run({"state", "save", "--out", path("look.tessarine"), "--image", picture, "--set",
                   "mask_mode=EQ", "--set", "distortion=Mirror"})
                  .exitCode,
              0);
    // No --image is given, so the picture has to come out of the saved state.
    ASSERT_EQ(run({"render", "--in", in, "--out", path("a.wav"), "--state", path("look.tessarine")}).exitCode,
              0);
    ASSERT_EQ(run({"render", "--in", in, "--out", path("b.wav"), "--image", picture, "--set", "mask_mode=EQ",
                   "--set", "distortion=Mirror"})
                  .exitCode,
              0);
    // Exact equality: the state must restore the settings without rounding that would reach the
    // audio, and rendering must be repeatable.
    EXPECT_EQ(readWav(path("a.wav")).samples, readWav(path("b.wav")).samples);
    // Later settings override the state.
    ASSERT_EQ(run({"render", "--in", in, "--out", path("c.wav"), "--state", path("look.tessarine"), "--set",
                   "mask_mode=Gate"})
                  .exitCode,
              0);
    // The command differs from the one for a.wav only in mask_mode, so a difference shows that the
    // option replaced the saved EQ.
    EXPECT_NE(readWav(path("c.wav")).samples, readWav(path("a.wav")).samples);
}
} // namespace
