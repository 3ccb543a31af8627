// Looks from the command line: listing them, rendering through one, and built-in pictures and sequences.
#include "CliFixture.h"

#include "core/LookLibrary.h"
#include "core/TessarineProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The user's looks folder lives under XDG_DATA_HOME, which the command line inherits from the test.
struct LooksFixture : CliFixture
{
    // The base set-up runs first because every path below is built from its folder, and the looks
    // folder must exist before a test writes into it.
    void SetUp() override
    {
        CliFixture::SetUp();
        // The last argument overwrites a value already in the environment. The setting counts for
        // this process too: the LookLibrary made in the last test must find the same folder as the
        // command line.
        setenv("XDG_DATA_HOME", folder.getChildFile("data").getFullPathName().toRawUTF8(), 1);
        userLooks = folder.getChildFile("data/Tessarine/Looks");
        userLooks.createDirectory();
    }
    void TearDown() override
    {
        // The variable is removed while the base class still stands, so tests that run later in
        // this process don't look for looks in this one's folder.
        unsetenv("XDG_DATA_HOME");
        CliFixture::TearDown();
    }
    juce::File userLooks;
};
} // namespace

TEST_F(LooksFixture, LooksListsFactoryLooksTheUsersOwnAndThePictures)
{
    // Saving straight into the user's folder is all it takes to add a look: the listing names it
    // after the file, without the extension.
    ASSERT_EQ(run({"state", "save", "--look", "Echo Gate", "--set", "mix=0.5", "--out",
                   userLooks.getChildFile("Half Echo.tessarine").getFullPathName()})
                  .exitCode,
              0);
    const auto r = run({"looks", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto json = juce::JSON::parse(r.output);
    // Looks from any source but "factory" are gathered by name, so a stray entry shows up in the
    // comparison with "Half Echo". The factory looks are only counted.
    int factory = 0;
    juce::StringArray user;
    for (const auto& look : *json["looks"].getArray())
    {
        if (look["source"] == "factory")
            ++factory;
        else
            user.add(look["name"].toString());
    }
    // Built-in content is held to a minimum, which lets it grow without touching the test, while
    // the user's list must match exactly.
    EXPECT_GE(factory, 16);
    EXPECT_EQ(user, juce::StringArray{"Half Echo"});
    EXPECT_GE(json["pictures"].getArray()->size(), 16);
    EXPECT_GE(json["sequences"].getArray()->size(), 6);
    EXPECT_EQ(json["userFolder"].toString(), userLooks.getFullPathName());

    const auto text = run({"looks"});
    EXPECT_TRUE(text.output.contains("Rhythm\n  ")) << text.output;
    EXPECT_TRUE(text.output.contains("  Half Echo\n")) << text.output;
    // The heading and the name are matched as one string, so Chord Progression must be the first
    // sequence listed.
    EXPECT_TRUE(
        text.output.contains("Built-in sequences (--image builtin:NAME, every frame)\n  Chord Progression\n"))
        << text.output;
}

// A sequence's frames take turns cycle by cycle: the stutter doubles its gates in each one-second bar.
TEST_F(LooksFixture, ASequenceLookPlaysItsFramesCycleAfterCycle)
{
    constexpr int cycle = 48000; // a bar at 240 BPM
    // The noise covers three cycles, one for each expected count. Its level is steady, so large
    // changes in the output's level come from the gates.
    const auto in = writeWav("in.wav", makeNoise(2, 3 * cycle, 0.3f, 5), 48000.0);
    // Both ways must reach the same sequence: the look that holds it, and another look whose
    // picture is replaced and whose frames are told to advance each cycle.
    const juce::StringArray ways[] = {
        {"--look", "Stutter Build"},
        {"--look", "Straight Eighths", "--image", "builtin:Stutter Build", "--set", "advance=Each cycle"},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.joinIntoString(" ").toStdString());
        // With no tail the output is exactly as long as the input, which the size check below
        // confirms before the loops index three whole cycles.
        juce::StringArray args{"render", "--in", in, "--out", path("out.wav"), "--bpm", "240", "--tail", "0"};
        args.addArray(way);
        const auto r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto out = readWav(path("out.wav")).samples;
        ASSERT_EQ(out[0].size(), static_cast<size_t>(3 * cycle));

        // The gates that open in each cycle, from the levels of short windows against the cycle's loudest.
        constexpr int window = cycle / 128;
        std::vector<int> openings;
        for (int c = 0; c < 3; ++c)
        {
            std::vector<double> levels;
            // A window is 48000 / 128 = 375 samples, so 128 of them fill a cycle with nothing left
            // over. At 16 gates a cycle, each gate and its gap still span 8 windows.
            for (int w = 0; w < cycle / window; ++w)
            {
                double sum = 0.0;
                for (int i = 0; i < window; ++i)
                    sum += juce::square(
                        static_cast<double>(out[0][static_cast<size_t>(c * cycle + w * window + i)]));
                levels.push_back(std::sqrt(sum / window));
            }
            // The peak is taken per cycle, so both thresholds follow that cycle's own level.
            const auto loudest = *std::max_element(levels.begin(), levels.end());
            // Open above half the loudest, shut only below a fifth, so noise within a gate counts once.
            int count = 0;
            // Each cycle starts as shut, so a gate already open at the boundary counts for the new
            // cycle.
            bool open = false;
            for (const auto level : levels)
            {
                // The count must come before open is updated, as it needs the previous state. With
                // a loudest level of 0.2, the levels 0.15, 0.06, 0.12, 0.03, 0.11 count 2: 0.15
                // opens, 0.06 stays above 0.04, so 0.12 adds nothing, 0.03 shuts, and 0.11 opens
                // again.
                count += !open && level > 0.5 * loudest ? 1 : 0;
                open = open ? level >= 0.2 * loudest : level > 0.5 * loudest;
            }
            openings.push_back(count);
        }
        EXPECT_EQ(openings, (std::vector<int>{4, 8, 16}));
    }
}

TEST_F(LooksFixture, ALookRendersExactlyAsItsSavedState)
{
    const auto in = writeWav("in.wav", makeNoise(2, 30000, 0.2f, 4), 48000.0);
    const auto saved = userLooks.getChildFile("Mine.tessarine").getFullPathName();
    ASSERT_EQ(run({"state", "save", "--look", "Stereo/Ping-Pong Gate", "--out", saved}).exitCode, 0);

    // The exit code is checked with EXPECT because ASSERT returns without a value, which a lambda
    // that returns samples can't do.
    const auto render = [&](const juce::String& out, const juce::StringArray& how)
    {
        juce::StringArray args{"render", "--in", in, "--out", path(out), "--tail", "0.5"};
        args.addArray(how);
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return readWav(path(out)).samples;
    };
    const auto byName = render("name.wav", {"--look", "Ping-Pong Gate"});
    // Without this, renders that all came back empty would compare equal below.
    ASSERT_FALSE(byName.empty());
    EXPECT_EQ(render("state.wav", {"--state", saved}), byName);
    // The file is Mine.tessarine, so this also shows that a user's look is found whatever the case
    // of its name.
    EXPECT_EQ(render("user.wav", {"--look", "mine"}), byName);
    EXPECT_EQ(render("file.wav", {"--look", saved}), byName);
    // Later options win over the look, as over a state.
    EXPECT_NE(render("picture.wav", {"--look", "Ping-Pong Gate", "--image", "builtin:Rain"}), byName);
    EXPECT_NE(render("set.wav", {"--look", "Ping-Pong Gate", "--set", "mix=0"}), byName);

    // grid and mask take a look instead of a picture.
    EXPECT_EQ(run({"grid", "--look", "Rain", "--out", path("rain.png")}).exitCode, 0);
    EXPECT_EQ(run({"mask", "--image", "builtin:gate-eighths", "--out", path("gate.pfm")}).exitCode, 0);
}

TEST_F(LooksFixture, UnknownOrConflictingLooksAreRefused)
{
    const auto in = writeWav("in.wav", makeNoise(2, 1000, 0.1f, 1), 48000.0);
    const auto damaged = folder.getChildFile("damaged.tessarine");
    damaged.replaceWithText("not a look");
    // Exit code 1 goes with a look that can't be found or read, 2 with options that are wrong in
    // themselves. The third case names a damaged file, yet expects the conflict to be reported, so
    // that check has to come before the file is read.
    const std::tuple<juce::StringArray, int, const char*> cases[] = {
        {{"--look", "Nope"}, 1, "no look called 'Nope' (run 'tessarine looks' for the list)"},
        {{"--look", damaged.getFullPathName()}, 1, "is not a Tessarine look, or it is damaged"},
        {{"--look", "Rain", "--state", damaged.getFullPathName()}, 2, "give one of them"},
        {{"--image", "builtin:Nope"}, 2, "no built-in picture or sequence called 'Nope'"},
    };
    for (const auto& [extra, code, message] : cases)
    {
        juce::StringArray args{"render", "--in", in, "--out", path("out.wav")};
        args.addArray(extra);
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, code) << args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(message)) << r.output;
        // All cases share one output path, so a file left by one would fail the later ones as
        // well.
        EXPECT_FALSE(juce::File(path("out.wav")).exists());
    }
}

// What the editor saves (the processor's state after a look was chosen) renders through the command line
// sample for sample as the plug-in plays it in a host that restores the same file.
TEST_F(LooksFixture, ALookSavedInTheEditorPlaysTheSameInTheCommandLineAndThePlugin)
{
    TessarineProcessor editing;
    const auto factory = LookLibrary::factoryLook("Space/Echo Gate");
    ASSERT_TRUE(factory.has_value());
    ASSERT_TRUE(editing.loadLook(*factory).isEmpty());
    // A change after loading makes the saved look differ from the factory one, so rendering the
    // factory look by mistake would show.
    setParameter(editing, "depth", 0.6f);
    ASSERT_TRUE(editing.waitForMask(10000));
    const LookLibrary library;
    // This must hold before saving: it keeps the test out of the real user's folder and puts the
    // look where the command line will search.
    ASSERT_EQ(library.folder(), userLooks);
    ASSERT_TRUE(library.save("Edited Echo", editing.currentLook(), false).wasOk());

    const auto input = makeNoise(2, 40000, 0.3f, 12);
    const auto in = writeWav("in.wav", input, 48000.0, 32);
    // The processor's blocks are compared as they come, so the render must be neither shifted nor
    // lengthened.
    const auto r = run({"render", "--in", in, "--out", path("cli.wav"), "--look", "Edited Echo",
                        "--no-compensate", "--tail", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto cli = readWav(path("cli.wav")).samples;

    juce::MemoryBlock saved;
    // The look file's bytes go to restoreState unchanged: a look file is a saved processor state.
    ASSERT_TRUE(library.fileFor("Edited Echo").loadFileAsData(saved));
    TessarineProcessor host;
    ASSERT_TRUE(host.restoreState(saved.getData(), static_cast<int>(saved.getSize())));
    prepare(host, 48000.0);
    // Playing starts only once the restored picture's mask is ready; blocks processed earlier
    // could differ from the command line's.
    ASSERT_TRUE(host.waitForMask(10000));
    FakePlayHead playHead;
    const auto played = process(host, input, {512}, &playHead);
    EXPECT_TRUE(cli == played) << "the command line and the plug-in play the saved look differently";
}
