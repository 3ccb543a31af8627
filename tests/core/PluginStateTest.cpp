#include "core/ParameterState.h"
#include "image/Distortions.h"
#include "image/GridConversion.h"
#include "image/PictureDecoder.h"
#include "image/Treatments.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace TestSupport;

namespace
{
struct StateFixture : ::testing::Test
{

    static juce::MemoryBlock stateOf(TessarineProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    static void restore(TessarineProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_TRUE(p.waitForMask(5000));
    }

    static std::vector<float> allValues(TessarineProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back(param->getValue());
        return values;
    }

    static juce::MemoryBlock fixture(const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(juce::File(TESSARINE_STATE_FIXTURES).getChildFile(name).loadFileAsData(bytes)) << name;
        return bytes;
    }

    static juce::MemoryBlock written(const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream(stream);
        return stream.getMemoryBlock();
    }

    // A saved state says exactly what the processor plays: one entry per parameter at the value it plays,
    // nothing else, and the picture properties only while a picture is loaded.
    static void expectDescribes(TessarineProcessor& p, const juce::MemoryBlock& saved)
    {
        const auto tree = juce::ValueTree::readFromData(saved.getData(), saved.getSize());
        ASSERT_EQ(tree.getNumChildren(), 1);
        const auto params = tree.getChildWithName("PARAMETERS");
        ASSERT_TRUE(params.isValid());
        EXPECT_EQ(params.getNumChildren(), numParameters);
        std::set<juce::String> seen;
        for (const auto& entry : params)
        {
            const auto id = entry.getProperty("id").toString();
            EXPECT_TRUE(seen.insert(id).second) << id << " saved twice";
            const auto* played = p.parameterState().getRawParameterValue(id);
            EXPECT_NE(played, nullptr) << "unknown " << id << " saved";
            EXPECT_TRUE(entry.hasProperty("value")) << id << " saved without a value";
            if (played != nullptr)
            {
                EXPECT_EQ(static_cast<double>(entry.getProperty("value")),
                          static_cast<double>(played->load()))
                    << id;
            }
        }
        const auto picture = p.getImageBytes();
        EXPECT_EQ(tree.hasProperty("imageData"), !picture.isEmpty());
        EXPECT_EQ(tree.hasProperty("imageName"), !picture.isEmpty());
        if (const auto* stored = tree.getProperty("imageData").getBinaryData())
        {
            EXPECT_EQ(*stored, picture);
        }
    }

    // Restoring what a restore saved changes nothing, in the same instance and in a fresh one.
    static void expectSavesBackToItself(TessarineProcessor& p, const juce::MemoryBlock& saved)
    {
        restore(p, saved);
        EXPECT_EQ(stateOf(p), saved) << "restoring the saved state changed it";
        TessarineProcessor fresh;
        restore(fresh, saved);
        EXPECT_EQ(stateOf(fresh), saved) << "a fresh instance saves it differently";
    }
};

TEST_F(StateFixture, RoundTripWithoutPictureRestoresEveryParameter)
{
    TessarineProcessor source;
    setParameter(source, "treatment", 4.0f);
    setParameter(source, "scan_rate", 1.5f);
    setParameter(source, "fx_delay_div", 3.0f);
    setParameter(source, "view", 2.0f);
    setParameter(source, "fx_eq_on", 0.0f);
    const auto saved = stateOf(source);

    TessarineProcessor target;
    restore(target, saved);
    EXPECT_EQ(allValues(target), allValues(source));
    EXPECT_FLOAT_EQ(getParameter(target, "view"), 2.0f);
    EXPECT_TRUE(target.getImageBytes().isEmpty());
    EXPECT_EQ(target.maskSnapshot().mask, nullptr);

    const auto tree = juce::ValueTree::readFromData(saved.getData(), saved.getSize());
    EXPECT_EQ(tree.getType().toString(), "TessarineState");
    EXPECT_FALSE(tree.hasProperty("imageName"));
    EXPECT_FALSE(tree.hasProperty("imageData"));
    EXPECT_TRUE(tree.getChildWithName("PARAMETERS").isValid());
}

TEST_F(StateFixture, PictureBytesAndNameSurviveAndRebuildTheSameMask)
{
    const auto picture = makePicture(50, 40,
                                     [](juce::Graphics& g)
                                     {
                                         g.setGradientFill(juce::ColourGradient(
                                             juce::Colours::red, 0, 0, juce::Colours::cyan, 50, 40, false));
                                         g.fillAll();
                                     });
    TessarineProcessor source;
    setParameter(source, "treatment", 5.0f);
    setParameter(source, "poster_levels", 3.0f);
    ASSERT_EQ(source.loadPicture(picture, "sunset.png"), "");
    ASSERT_TRUE(source.waitForMask(5000));
    const auto saved = stateOf(source);
    EXPECT_EQ(stateOf(source), saved) << "saving twice must give the same bytes";

    TessarineProcessor target;
    restore(target, saved);
    EXPECT_EQ(target.getImageBytes(), picture);
    EXPECT_EQ(target.getImageName(), "sunset.png");

    ImageEngine::Settings settings;
    settings.treatment = 5;
    settings.poster_levels = 3.0f;
    const auto grid =
        ImageEngine::makeGrid(juce::ImageFileFormat::loadFrom(picture.getData(), picture.getSize()));
    const auto expected = ImageEngine::makeMask(
        ImageEngine::applyDistortion(ImageEngine::applyTreatment(grid, settings), settings));
    const auto mask = target.maskSnapshot().mask;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->left, expected.left);
    EXPECT_EQ(mask->right, expected.right);
}

TEST_F(StateFixture, ForeignOrBrokenStatesChangeNothing)
{
    TessarineProcessor processor;
    setParameter(processor, "depth", 0.4f);
    ASSERT_EQ(processor.loadPicture(upperHalfWhitePng(), "keep.png"), "");
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto before = stateOf(processor);

    juce::ValueTree wrongCase("tessarineState");
    juce::ValueTree params("PARAMETERS");
    juce::ValueTree depth("PARAM");
    depth.setProperty("id", "depth", nullptr);
    depth.setProperty("value", 0.9f, nullptr);
    params.appendChild(depth, nullptr);
    wrongCase.appendChild(params.createCopy(), nullptr);
    juce::MemoryOutputStream wrongCaseBytes;
    wrongCase.writeToStream(wrongCaseBytes);

    juce::ValueTree nanState("TessarineState");
    juce::ValueTree nanParams = params.createCopy();
    nanParams.getChild(0).setProperty("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    nanState.appendChild(nanParams, nullptr);
    juce::MemoryOutputStream nanBytes;
    nanState.writeToStream(nanBytes);

    auto truncated = before;
    truncated.setSize(before.getSize() / 2);
    const juce::MemoryBlock garbage("not a state at all", 18);

    for (const auto& bytes : {wrongCaseBytes.getMemoryBlock(), nanBytes.getMemoryBlock(), truncated, garbage})
    {
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        EXPECT_EQ(stateOf(processor), before) << bytes.getSize();
    }
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(stateOf(processor), before);
}

TEST_F(StateFixture, PartialStatesKeepWhatTheyDoNotCarry)
{
    TessarineProcessor processor;
    ASSERT_EQ(processor.loadPicture(upperHalfWhitePng(), "kept.png"), "");
    setParameter(processor, "mix", 0.3f);

    // A state without picture keeps the loaded one; one without parameters plays every default.
    TessarineProcessor other;
    setParameter(other, "mix", 0.7f);
    restore(processor, stateOf(other));
    EXPECT_EQ(processor.getImageName(), "kept.png");
    EXPECT_NEAR(getParameter(processor, "mix"), 0.7f, 1e-6f);

    juce::ValueTree pictureOnly("TessarineState");
    pictureOnly.setProperty("imageName", "red.png", nullptr);
    pictureOnly.setProperty(
        "imageData", makePicture(4, 4, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); }), nullptr);
    juce::MemoryOutputStream pictureOnlyBytes;
    pictureOnly.writeToStream(pictureOnlyBytes);
    restore(processor, pictureOnlyBytes.getMemoryBlock());
    EXPECT_EQ(processor.getImageName(), "red.png");
    EXPECT_EQ(getParameter(processor, "mix"), 1.0f);

    // Picture data stored as text is not a picture.
    juce::ValueTree textPicture("TessarineState");
    textPicture.setProperty("imageName", "text.png", nullptr);
    textPicture.setProperty("imageData", "iVBORw0KGgo=", nullptr);
    juce::MemoryOutputStream textBytes;
    textPicture.writeToStream(textBytes);
    restore(processor, textBytes.getMemoryBlock());
    EXPECT_EQ(processor.getImageName(), "red.png");
}
// States a host may hand back: the fuzzer's finding (an entry renamed to an unknown ID so that one parameter
// is missing, an entry without a value, duplicate entries with one value below its range, and a picture whose
// last chunk is damaged) and its two halves, which are refused as a whole (each has a count written in a form
// JUCE never writes). The finding is also tried with a picture no reader accepts.
// Each is restored over a processor with and without a picture.
TEST_F(StateFixture, RestoredFixturesSaveWhatIsPlayedAndRestoreToThemselves)
{
    struct Expected
    {
        const char* id;
        float value;
    };
    struct Case
    {
        juce::String label;
        juce::MemoryBlock bytes;
        bool accepted;
    };
    const auto finding = fixture("state-restore-not-idempotent.bin");
    auto unreadablePicture = juce::ValueTree::readFromData(finding.getData(), finding.getSize());
    ASSERT_TRUE(unreadablePicture.isValid());
    unreadablePicture.setProperty("imageData", juce::MemoryBlock("\x89PNG\r\n\x1a\nnot a picture", 21),
                                  nullptr);
    const Case cases[] = {
        {"state-restore-not-idempotent.bin", finding, true},
        {"same-without-picture.bin", fixture("same-without-picture.bin"), false},
        {"same-without-parameters.bin", fixture("same-without-parameters.bin"), false},
        {"the finding with an unreadable picture", written(unreadablePicture), true},
    };
    // Before the restore: fx_eq1_gain is missing from the fixtures, fx_eq3_gain has no value in them, so
    // both come back at their defaults.
    const Expected before[] = {
        {"fx_eq1_gain", 5.0f}, {"fx_eq3_gain", -4.0f}, {"mix", 0.3f}, {"treatment", 4.0f}};
    const Expected applied[] = {{"fx_eq1_gain", 0.0f}, {"fx_eq3_gain", 0.0f}, {"mix", 1.0f},
                                {"treatment", 2.0f},   {"dist_seed", 42.0f},  {"fx_eq1_freq", 100.0f}};

    for (const auto& c : cases)
        for (const bool withPicture : {false, true})
        {
            SCOPED_TRACE(c.label + (withPicture ? " over a picture" : " without picture"));
            TessarineProcessor p;
            if (withPicture)
            {
                ASSERT_EQ(p.loadPicture(upperHalfWhitePng(), "kept.png"), "");
            }
            for (const auto& e : before)
                setParameter(p, e.id, e.value);

            // Whether the damaged picture decodes is the intake's call; either way the state must hold.
            const auto tree = juce::ValueTree::readFromData(c.bytes.getData(), c.bytes.getSize());
            const auto* stored = c.accepted ? tree.getProperty("imageData").getBinaryData() : nullptr;
            const auto pictureTaken =
                stored != nullptr &&
                ImageEngine::decodePicture(stored->getData(), stored->getSize()).isValid();

            restore(p, c.bytes);
            EXPECT_EQ(p.getImageName(), pictureTaken ? "half.png" : withPicture ? "kept.png" : "");
            EXPECT_EQ(p.getImageBytes().isEmpty(), !pictureTaken && !withPicture);
            const auto expected = c.accepted ? std::vector<Expected>(std::begin(applied), std::end(applied))
                                             : std::vector<Expected>(std::begin(before), std::end(before));
            for (const auto& e : expected)
                EXPECT_NEAR(getParameter(p, e.id), e.value, 1.0e-3f) << e.id;

            const auto saved = stateOf(p);
            expectDescribes(p, saved);
            expectSavesBackToItself(p, saved);
        }
}

// Values a parameter cannot hold are saved as the value it holds instead, and unknown entries are dropped.
TEST_F(StateFixture, OutOfRangeAndInBetweenValuesAreSavedAsHeld)
{
    struct Stored
    {
        const char* id;
        double stored;
        float held;
    };
    const Stored entries[] = {
        {"fx_eq1_freq", 1.0, 20.0f},   {"treatment", 9.0, 6.0f},     {"ascii_invert", 0.7, 1.0f},
        {"poster_levels", 4.4, 4.0f},  {"scan_length", 2.6, 3.0f},   {"level", 40.0, 12.0f},
        {"fx_delay_time", -5.0, 1.0f}, {"fx_eq2_q", 1.0e300, 10.0f},
    };
    juce::ValueTree params("PARAMETERS");
    for (const auto& e : entries)
    {
        juce::ValueTree entry("PARAM");
        entry.setProperty("id", e.id, nullptr);
        entry.setProperty("value", e.stored, nullptr);
        params.appendChild(entry, nullptr);
    }
    juce::ValueTree unknown("PARAM");
    unknown.setProperty("id", "fx_eq0_gain", nullptr);
    unknown.setProperty("value", 3.0, nullptr);
    params.appendChild(unknown, nullptr);
    juce::ValueTree root("TessarineState");
    root.appendChild(params, nullptr);

    TessarineProcessor p;
    restore(p, written(root));
    for (const auto& e : entries)
        EXPECT_FLOAT_EQ(getParameter(p, e.id), e.held) << e.id;
    const auto saved = stateOf(p);
    expectDescribes(p, saved);
    expectSavesBackToItself(p, saved);
}

// A state saved by an earlier version (JUCE's own tree, written by copyState, no format version) restores to
// the same values and saves as the instance that made it saves now.
TEST_F(StateFixture, StatesOfEarlierVersionsLoadAsBefore)
{
    TessarineProcessor earlier;
    setParameter(earlier, "treatment", 5.0f);
    setParameter(earlier, "fx_eq2_freq", 2500.0f);
    setParameter(earlier, "fx_delay_sync", 1.0f);
    setParameter(earlier, "view", 2.0f);
    juce::ValueTree root("TessarineState");
    root.appendChild(earlier.parameterState().copyState(), nullptr);
    const auto saved = written(root);

    TessarineProcessor p;
    restore(p, saved);
    EXPECT_EQ(allValues(p), allValues(earlier));
    EXPECT_EQ(stateOf(p), stateOf(earlier));
}

// A host sets normalised values anywhere in [0, 1], reads them back, saves, changes them and restores: it
// must read what it read before. Toggles hold an exact end, so a toggle set to 0.416 reads 0 from the start.
TEST_F(StateFixture, EveryParameterReadsBackAsBeforeTheSave)
{
    TessarineProcessor p;
    auto& all = p.getParameters();

    struct Pair
    {
        int index;
        float set;
        float scramble;
        float read;
    };
    const Pair pairs[] = {
        {Param::asciiInvert, 0.416f, 0.9f, 0.0f},   {Param::edgeInvert, 0.416f, 0.3f, 0.0f},
        {Param::mirrorH, 0.6f, 0.55f, 1.0f},        {Param::fxDelaySync, 0.5f, 0.1f, 1.0f},
        {Param::treatment, 0.416f, 0.1f, 2.0f / 6}, {Param::posterLevels, 0.416f, 0.9f, 6.0f / 14},
    };
    for (const auto& pair : pairs)
    {
        all[pair.index]->setValueNotifyingHost(pair.set);
        EXPECT_FLOAT_EQ(all[pair.index]->getValue(), pair.read) << all[pair.index]->getName(100);
    }
    auto saved = stateOf(p);
    for (const auto& pair : pairs)
        all[pair.index]->setValueNotifyingHost(pair.scramble);
    restore(p, saved);
    for (const auto& pair : pairs)
        EXPECT_FLOAT_EQ(all[pair.index]->getValue(), pair.read) << all[pair.index]->getName(100);

    juce::Random random(416);
    for (int round = 0; round < 25; ++round)
    {
        for (auto* param : all)
            param->setValueNotifyingHost(random.nextFloat());
        const auto read = allValues(p);
        saved = stateOf(p);
        for (auto* param : all)
            param->setValueNotifyingHost(random.nextFloat());
        restore(p, saved);
        for (int i = 0; i < all.size(); ++i)
            EXPECT_NEAR(all[i]->getValue(), read[static_cast<size_t>(i)], 1.0e-6f)
                << "round " << round << ": " << all[i]->getName(100);
        EXPECT_EQ(stateOf(p), saved) << "round " << round;
    }
}

// What the host is told after it set a value the parameter cannot hold: the held value, once, and nothing for
// values that are held as sent.
TEST(HeldValueReporterTest, TellsTheHostTheStepAParameterHolds)
{
    TessarineProcessor p;
    HeldValueReporter reporter(p);
    struct Told : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> values;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            values.emplace_back(index, value);
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } told;
    p.addListener(&told);

    auto& all = p.getParameters();
    all[Param::asciiInvert]->setValueNotifyingHost(0.416f);
    all[Param::treatment]->setValueNotifyingHost(0.416f);
    all[Param::glitchBands]->setValueNotifyingHost(0.51f);
    all[Param::mix]->setValueNotifyingHost(0.416f);
    all[Param::fxEqOn]->setValueNotifyingHost(0.0f);
    told.values.clear();

    reporter.reportPending();
    const std::vector<std::pair<int, float>> expected{
        {Param::treatment, all[Param::treatment]->getValue()},
        {Param::asciiInvert, 0.0f},
        {Param::glitchBands, all[Param::glitchBands]->getValue()},
    };
    EXPECT_EQ(told.values, expected);
    EXPECT_FLOAT_EQ(all[Param::treatment]->getValue(), 2.0f / 6.0f);

    told.values.clear();
    reporter.reportPending();
    EXPECT_TRUE(told.values.empty());
    p.removeListener(&told);
}

// A restore on another thread can land while a held-step report is passing through the parameter's
// listeners (an open editor's attachments among them), so the host hears the step from before the restore
// after the restored values, and passes it on to the processor as VST3 hosts pass on every edit. Here a
// listener that comes before the host restores the state at that moment: the restored value must be what the
// plug-in plays and the last the host hears.
TEST(HeldValueReporterTest, ARestoreThatLandsWhileAReportIsOnItsWayWins)
{
    TessarineProcessor p;
    auto* treatment = p.getParameters()[Param::treatment];
    const auto saved = StateFixture::stateOf(p); // treatment Raw
    treatment->setValueNotifyingHost(0.13f);     // held as Gray

    struct Host : juce::AudioProcessorListener
    {
        juce::AudioProcessorParameter& parameter;
        float lastTreatment = -1.0f;
        explicit Host(juce::AudioProcessorParameter& p) : parameter(p) {}
        void passOnEdits() { parameter.setValueNotifyingHost(lastTreatment); }
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            if (index == Param::treatment)
                lastTreatment = value;
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } host(*treatment);
    p.addListener(&host);
    struct RestoreMidway : juce::AudioProcessorParameter::Listener
    {
        TessarineProcessor& processor;
        const juce::MemoryBlock& state;
        bool done = false;
        RestoreMidway(TessarineProcessor& owner, const juce::MemoryBlock& s) : processor(owner), state(s) {}
        void parameterValueChanged(int, float) override
        {
            if (std::exchange(done, true))
                return;
            processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
        void parameterGestureChanged(int, bool) override {}
    } restoreMidway(p, saved);
    treatment->addListener(&restoreMidway); // added last, so told before the processor's listeners

    p.reportHeldValues(); // the report of Gray, during which the state comes back
    ASSERT_TRUE(restoreMidway.done);
    for (int tick = 0; tick < 3; ++tick)
    {
        host.passOnEdits();
        p.reportHeldValues();
    }

    EXPECT_EQ(treatment->getValue(), 0.0f);
    EXPECT_EQ(host.lastTreatment, 0.0f) << "the host was left with the step from before the restore";
    treatment->removeListener(&restoreMidway);
    p.removeListener(&host);
}
} // namespace
