// The looks users start from: the factory looks, built-in pictures and sequences that ship inside the
// plug-in, and the user's own looks in their folder.
#include "core/LookLibrary.h"
#include "core/StateCodec.h"
#include "core/TessarineProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using namespace TestSupport;

namespace
{
// 10^(-0.3 / 20) is about 0.96605; rounding up lets a sample that sits exactly on the ceiling
// pass.
constexpr float limiterCeiling = 0.9661f; // -0.3 dBFS, the limiter's

// Only picks an unused name; whatever uses it has to create the folder. The destructor deletes
// everything below it, also when a failed assertion leaves the test early.
struct TempDir
{
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("tessarine-looks-test", "", false);
    ~TempDir() { folder.deleteRecursively(); }
};
} // namespace

TEST(FactoryLooks, EachLoadsMasksAndSoundsWithinTheCeiling)
{
    const auto looks = LookLibrary::factoryLooks();
    ASSERT_GE(looks.size(), 16u);
    std::set<juce::String> categories;
    // Two bars of noise at 120 BPM with the transport running, so the scan crosses the picture.
    const auto input = makeNoise(2, 96000, 0.25f, 9);
    for (const auto& look : looks)
    {
        SCOPED_TRACE((look.category + "/" + look.name).toStdString());
        categories.insert(look.category);
        // The lookup takes the category and the name joined by a slash here; tests further down
        // find a look by its bare name too.
        const auto bytes = LookLibrary::factoryLook(look.category + "/" + look.name);
        ASSERT_TRUE(bytes.has_value());

        TessarineProcessor processor;
        ASSERT_TRUE(processor.restoreState(bytes->getData(), static_cast<int>(bytes->getSize())));
        ASSERT_TRUE(processor.waitForMask(10000));
        const auto mask = processor.maskSnapshot().mask;
        ASSERT_NE(mask, nullptr);
        // The wider of the two channels' ranges counts, so a look may leave one side flat: 0.2 to
        // 0.3 on the left and 0 to 1 on the right gives 1.0 and passes.
        const auto [low, high] = std::minmax_element(mask->left.begin(), mask->left.end());
        const auto [lowR, highR] = std::minmax_element(mask->right.begin(), mask->right.end());
        EXPECT_GT(std::max(*high - *low, *highR - *lowR), 0.3f) << "the mask is flat";

        prepare(processor, 48000.0);
        FakePlayHead playHead;
        const auto output = process(processor, input, {512}, &playHead);
        double difference = 0.0;
        const auto latency = static_cast<size_t>(processor.getLatencySamples());
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(output[c][i]));
                ASSERT_LE(std::abs(output[c][i]), limiterCeiling);
                // Output sample i belongs to input sample i - latency. Before that point there is
                // nothing to compare, and the unsigned subtraction would wrap round.
                if (i >= latency)
                    difference += std::abs(output[c][i] - input[c][i - latency]);
            }
        // The sum runs over both channels but is divided by the length of one, so an average
        // difference just above 0.01 on each side is enough.
        EXPECT_GT(difference / static_cast<double>(input[0].size()), 0.02) << "sounds like the input";
    }
    EXPECT_GE(categories.size(), 4u);
}

TEST(FactoryLooks, BuiltInPicturesDecodeToTheGridSizeAndAreFoundByName)
{
    const auto names = LookLibrary::pictureNames();
    ASSERT_GE(names.size(), 16);
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        const auto bytes = LookLibrary::picture(name);
        ASSERT_TRUE(bytes.has_value());
        const auto image = juce::ImageFileFormat::loadFrom(bytes->getData(), bytes->getSize());
        EXPECT_EQ(image.getWidth(), 160);
        EXPECT_EQ(image.getHeight(), 120);
        // A picture also answers to its name in lower case with hyphens for spaces, the form that
        // the sequences' file names use.
        EXPECT_TRUE(LookLibrary::picture(name.toLowerCase().replaceCharacter(' ', '-')).has_value());
    }
    EXPECT_FALSE(LookLibrary::picture("No Such Picture").has_value());
    EXPECT_FALSE(LookLibrary::factoryLook("No Such Look").has_value());
}

namespace
{
// What a frame shows, read the way the mask hears it: a row is a band from 30 Hz (bottom) to 18 kHz (top).
bool looksLit(const juce::Image& image, int x, int y)
{
    // Brightness follows the strongest of the three colour channels, so pure red and pure blue
    // count as lit just as white does; looksFirstSide depends on that.
    return image.getPixelAt(x, y).getBrightness() > 0.5f;
}

double looksNoteOfRow(double y)
{
    // Rows are spaced evenly in pitch, and the half in 119.5 puts a whole y at the centre of its
    // row. A y of 59.5 is the middle of the axis: 30 * sqrt(600), about 735 Hz, or note 77.9. One
    // row spans about 0.92 of a semitone.
    const auto hz = 30.0 * std::pow(18000.0 / 30.0, (119.5 - y) / 120.0);
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

double looksNoteOf(double hz)
{
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

// Gates opening along the middle row, left to right.
double looksOpenings(const juce::Image& image)
{
    // Counts changes from dark to lit, and a lit first column counts as an opening: lit, lit,
    // dark, lit gives 2. The row does not wrap, so a gate that runs over the right edge into the
    // left one counts twice.
    int openings = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        openings += looksLit(image, x, 60) && (x == 0 || !looksLit(image, x - 1, 60)) ? 1 : 0;
    return openings;
}

// The quarter of the axis, 1 at the bottom, that the highest lit cell reaches.
double looksTopQuarter(const juce::Image& image)
{
    // Rows are searched from the top, so the first lit cell is the highest. Whole-number division
    // forms the quarters: rows 119 to 90 give 1, row 89 gives 2 and row 0 gives 4. A dark frame
    // gives 0, which no case expects.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (looksLit(image, x, y))
                return 1 + (image.getHeight() - 1 - y) / 30;
    return 0;
}

// The note at the centre of the lowest (or highest) band lit in the middle column.
double looksBandNote(const juce::Image& image, bool lowest)
{
    // The search starts at the bottom for the lowest band and at the top for the highest, and
    // moves towards the other end.
    const auto inward = lowest ? -1 : 1;
    auto y = lowest ? image.getHeight() - 1 : 0;
    while (y >= 0 && y < image.getHeight() && !looksLit(image, 80, y))
        y += inward;
    const auto edge = y;
    while (y >= 0 && y < image.getHeight() && looksLit(image, 80, y))
        y += inward;
    // The second loop stops one row past the band, so y - inward is its last lit row. For a lowest
    // band on rows 100 to 97, edge is 100 and y ends at 96, which gives a centre of 98.5.
    return looksNoteOfRow(0.5 * (edge + y - inward));
}

// 1 when the first gate along the middle row opens on the left (red), 2 on the right (blue).
double looksFirstSide(const juce::Image& image)
{
    // Only the first lit cell decides. Equal red and blue, as in white, count as the right side,
    // and a row with nothing lit gives 0.
    for (int x = 0; x < image.getWidth(); ++x)
        if (looksLit(image, x, 60))
            return image.getPixelAt(x, 60).getRed() > image.getPixelAt(x, 60).getBlue() ? 1 : 2;
    return 0;
}
} // namespace

// Each frame of a built-in sequence shows what it adds in its turn, so the frames come in playing order.
TEST(FactoryLooks, BuiltInSequencesDecodeToTheirFramesInOrder)
{
    struct Case
    {
        const char* name;
        // A std::function lets plain functions and the two lambdas that fix the band argument
        // share one table.
        std::function<double(const juce::Image&)> measure;
        std::vector<double> expected;
    };
    const auto bass = [](const juce::Image& image) { return looksBandNote(image, true); };
    const auto topFormant = [](const juce::Image& image) { return looksBandNote(image, false); };
    const Case cases[] = {
        {"Chord Progression", bass, {36, 33, 29, 31}}, // C, A, F, G
        {"Climbing Sweep", looksTopQuarter, {1, 2, 3, 4}},
        {"Gate Variations", looksOpenings, {8, 10, 6, 12}},
        {"Side Trade", looksFirstSide, {1, 2, 1, 2}},
        {"Stutter Build", looksOpenings, {4, 8, 16, 32}},
        {"Vowel Sequence",
         topFormant,
         {looksNoteOf(1200), looksNoteOf(2000), looksNoteOf(2500), looksNoteOf(900), looksNoteOf(800)}},
    };
    juce::StringArray tabled;
    // The comparison below depends on order as well as content, so the table has to list the
    // sequences just as sequenceNames returns them. A sequence added without a case fails there.
    for (const auto& c : cases)
        tabled.add(c.name);
    EXPECT_EQ(LookLibrary::sequenceNames(), tabled) << "every built-in sequence has its case";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto frames = LookLibrary::sequence(c.name);
        ASSERT_EQ(frames.size(), c.expected.size());
        // "Chord Progression" becomes "chord-progression", and its first frame is then
        // "chord-progression.1.png"; frames are numbered from 1.
        const auto byFile = juce::String(c.name).toLowerCase().replaceCharacter(' ', '-');
        EXPECT_EQ(LookLibrary::sequence(byFile).size(), frames.size());
        EXPECT_FALSE(LookLibrary::picture(c.name).has_value()) << "a sequence is not a picture";
        for (size_t i = 0; i < frames.size(); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            EXPECT_EQ(frames[i].name, byFile + "." + juce::String(i + 1) + ".png");
            const auto image =
                juce::ImageFileFormat::loadFrom(frames[i].bytes.getData(), frames[i].bytes.getSize());
            // The measures read fixed positions such as row 60 and column 80, so the size has to
            // be settled before they run.
            ASSERT_EQ(image.getWidth(), 160);
            ASSERT_EQ(image.getHeight(), 120);
            // Within half a semitone where the measure is a note; counts are whole.
            EXPECT_NEAR(c.measure(image), c.expected[i], 0.5);
        }
    }
    // Frame names carry a dot before their number, so a dot in this list would mean that single
    // frames are being offered as pictures.
    for (const auto& name : LookLibrary::pictureNames())
        EXPECT_FALSE(name.containsChar('.')) << name << " is a sequence's frame";
    EXPECT_TRUE(LookLibrary::sequence("No Such Sequence").empty());
}

// The factory looks that play a sequence bring all its frames and the way it moves from one to the next.
TEST(FactoryLooks, SequenceLooksRestoreEveryFrameAndTheirAdvance)
{
    struct Case
    {
        const char* look;
        const char* sequence;
        const char* advance;
        const char* scanSync;
    };
    const Case cases[] = {
        {"Sequence/Chord Changes", "Chord Progression", "Every 2 cycles", "Host"},
        {"Sequence/Chord Keys", "Chord Progression", "MIDI", "Host"},
        {"Sequence/Climbing Riser", "Climbing Sweep", "Each cycle", "Host"},
        {"Sequence/Gate Variations", "Gate Variations", "Each cycle", "Host"},
        {"Sequence/Random Gates", "Gate Variations", "Random", "Host"},
        {"Sequence/Side Trade", "Side Trade", "Every 4 cycles", "Host"},
        {"Sequence/Stutter Build", "Stutter Build", "Each cycle", "Host"},
        {"Sequence/Talking Keys", "Vowel Sequence", "Each cycle", "MIDI"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.look);
        const auto bytes = LookLibrary::factoryLook(c.look);
        ASSERT_TRUE(bytes.has_value());
        TessarineProcessor processor;
        ASSERT_TRUE(processor.restoreState(bytes->getData(), static_cast<int>(bytes->getSize())));
        ASSERT_TRUE(processor.waitForMask(10000));
        const auto frames = processor.maskSnapshot().frames;
        ASSERT_NE(frames, nullptr);
        // The look is checked from two sides: the frames the processor holds after restoring it,
        // and the pictures stored in its bytes. The stored ones must equal the built-in sequence
        // in name, bytes and order.
        EXPECT_GT(frames->grids.size(), 1u);
        // The sequence's own frames, in its order.
        const auto saved =
            StateCodec::pictures(StateCodec::read(bytes->getData(), static_cast<int>(bytes->getSize()),
                                                  processor.parameterState().state.getType()));
        const auto sequence = LookLibrary::sequence(c.sequence);
        ASSERT_EQ(saved.size(), sequence.size());
        EXPECT_EQ(frames->grids.size(), sequence.size());
        for (size_t i = 0; i < sequence.size(); ++i)
        {
            EXPECT_EQ(saved[i].name, sequence[i].name);
            EXPECT_EQ(saved[i].bytes, sequence[i].bytes);
        }
        // Compares the text a user sees for the current choice rather than its index, so renaming
        // a choice fails here even when its position stays the same.
        const auto text = [&processor](const char* id)
        { return processor.parameterState().getParameter(id)->getCurrentValueAsText(); };
        EXPECT_EQ(text("advance"), c.advance);
        EXPECT_EQ(text("scan_sync"), c.scanSync);
    }
}

TEST(UserLooks, NamesBecomeSafeFileNamesInsideTheFolder)
{
    // Separators, the characters :*? and leading dots go, which keeps a name from climbing out of
    // the folder. CON is a reserved device name on Windows and gets an underscore, accented
    // letters are dropped, and a name made only of separators ends up empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Warm Pads", "Warm Pads"},
        {"../../etc/passwd", "etcpasswd"},
        {"a/b\\c:d*e?f", "abcdef"},
        {"  .hidden  ", "hidden"},
        {"CON", "_CON"},
        {"///", ""},
        {"Café & Crème", "Caf & Crme"},
    };
    const LookLibrary library(juce::File("/tmp/looks"));
    for (const auto& [utf8, expected] : cases)
    {
        const auto name = juce::String::fromUTF8(utf8);
        EXPECT_EQ(LookLibrary::safeFileName(name), juce::String(expected)) << utf8;
        // An empty result names no file, so there is no parent to check; the saving test shows
        // that such a name is refused.
        if (juce::String(expected).isNotEmpty())
        {
            EXPECT_EQ(library.fileFor(name).getParentDirectory(), library.folder()) << utf8;
        }
    }
}

TEST(UserLooks, SavingMakesTheFolderNeverReplacesUnaskedAndReportsAFolderItCannotWrite)
{
    TempDir temp;
    // Neither of the two levels exists yet, so the first save has to make both, and the temporary
    // folder above them.
    const LookLibrary library(temp.folder.getChildFile("Tessarine").getChildFile("Looks"));
    const juce::MemoryBlock first("first", 5);
    const juce::MemoryBlock second("second", 6);

    ASSERT_TRUE(library.save("Mine", first, false).wasOk());
    const auto file = library.folder().getChildFile("Mine.tessarine");
    const auto stored = [&file]
    {
        juce::MemoryBlock bytes; // loadFileAsData appends
        EXPECT_TRUE(file.loadFileAsData(bytes));
        return bytes;
    };
    EXPECT_EQ(stored(), first);

    // The last argument allows replacing. Without it the second save has to fail and leave the
    // first one's bytes on disk.
    const auto refused = library.save("Mine", second, false);
    EXPECT_TRUE(refused.failed());
    EXPECT_TRUE(refused.getErrorMessage().contains("exists already")) << refused.getErrorMessage();
    EXPECT_EQ(stored(), first);

    EXPECT_TRUE(library.save("Mine", second, true).wasOk());
    EXPECT_EQ(stored(), second);
    ASSERT_EQ(library.userLooks().size(), 1u);
    EXPECT_EQ(library.userLooks()[0].name, "Mine");
    // Finding a look ignores case: "mine" returns what was saved as "Mine".
    EXPECT_EQ(library.find("mine"), std::optional<juce::MemoryBlock>(second));

    // Dots alone leave no usable file name, so the message has to be about the name.
    EXPECT_TRUE(library.save("...", first, false).getErrorMessage().contains("name"));

    // A folder that cannot be made: its parent is a file.
    const auto blocker = temp.folder.getChildFile("plain-file");
    // This relies on the first save having made the temporary folder. A file standing where a
    // parent folder is needed stops even root, so this case needs no condition.
    blocker.replaceWithText("in the way");
    const LookLibrary blocked(blocker.getChildFile("Looks"));
    const auto failed = blocked.save("Mine", first, false);
    EXPECT_TRUE(failed.failed());
    EXPECT_TRUE(failed.getErrorMessage().startsWith("Couldn't make the looks folder"))
        << failed.getErrorMessage();

    // A read-only folder (root ignores permissions, so only when they hold).
    const auto readOnly = temp.folder.getChildFile("read-only");
    readOnly.createDirectory();
    readOnly.setReadOnly(true);
    // Creating a probe file shows whether the permission holds for this user; if it succeeds, the
    // denied save cannot be tested and is skipped.
    if (!readOnly.getChildFile("probe").create().wasOk())
    {
        const auto denied = LookLibrary(readOnly).save("Mine", first, false);
        EXPECT_TRUE(denied.failed());
        EXPECT_TRUE(denied.getErrorMessage().contains("read-only")) << denied.getErrorMessage();
    }
    // Write access has to come back before TempDir is destroyed, because entries cannot be removed
    // from a read-only folder.
    readOnly.setReadOnly(false);
}

TEST(UserLooks, TheFolderFollowsXdgDataHome)
{
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow. The checks between are EXPECTs, which do not return early and skip that
    // step.
    const auto before = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(LookLibrary::defaultFolder().getFullPathName(), "/srv/data/Tessarine/Looks");
    // A relative path is passed over, and the folder falls back to .local/share under the user's
    // home.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(LookLibrary::defaultFolder(), juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                                .getChildFile(".local/share/Tessarine/Looks"));
    if (before.isEmpty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", before.toRawUTF8(), 1);
}

TEST(UserLooks, ADamagedLookLeavesTheProcessorAsItWas)
{
    TessarineProcessor processor;
    const auto good = LookLibrary::factoryLook("Ping-Pong Gate");
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(processor.loadLook(*good).isEmpty());
    ASSERT_TRUE(processor.waitForMask(10000));
    juce::MemoryBlock before;
    // The state taken here is the baseline; each refused load below must leave a state that
    // matches it byte for byte.
    processor.getStateInformation(before);

    auto damaged = *good;
    damaged.setSize(damaged.getSize() / 2);
    const juce::MemoryBlock foreign("<xml>not ours</xml>", 19);
    // Three ways to be wrong: a real look cut in half, well-formed data of another kind, and
    // nothing at all. Each gets the same message.
    for (const auto& bad : {damaged, foreign, juce::MemoryBlock()})
    {
        EXPECT_EQ(processor.loadLook(bad), "This is not a Tessarine look, or it is damaged.");
        juce::MemoryBlock after;
        processor.getStateInformation(after);
        EXPECT_EQ(after, before);
    }
}

// The host records a look as one change: every parameter's gesture is open while the values move.
TEST(UserLooks, ALookIsOneGestureForTheHost)
{
    // One recorder listens to all parameters, so open is the number of gestures in progress across
    // them. A change counts as outside only when no gesture is open on any parameter.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        int open = 0, begun = 0, ended = 0, changesOutside = 0, changes = 0;
        void parameterValueChanged(int, float) override
        {
            ++changes;
            changesOutside += open == 0 ? 1 : 0;
        }
        void parameterGestureChanged(int, bool starting) override
        {
            open += starting ? 1 : -1;
            (starting ? begun : ended) += 1;
        }
    } recorder;
    TessarineProcessor processor;
    for (auto* p : processor.getParameters())
        p->addListener(&recorder);
    const auto look = LookLibrary::factoryLook("Echo Gate");
    ASSERT_TRUE(look.has_value());
    EXPECT_TRUE(processor.loadLook(*look).isEmpty());
    // Listening ends before the checks, so the counts cover the load and nothing after it.
    for (auto* p : processor.getParameters())
        p->removeListener(&recorder);
    const auto count = static_cast<int>(processor.getParameters().size());
    // Each parameter is expected to begin and end a gesture once, including those whose value the
    // look does not move.
    EXPECT_EQ(recorder.begun, count);
    EXPECT_EQ(recorder.ended, count);
    // Shows that the look really moved some values; with no changes at all, the next check would
    // pass without proving anything.
    EXPECT_GT(recorder.changes, 3);
    EXPECT_EQ(recorder.changesOutside, 0);
}
