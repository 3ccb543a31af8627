#include "core/StateRevisions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
juce::MemoryBlock formatFixture(const char* name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(juce::File(TESSARINE_FORMAT_FIXTURES).getChildFile(name).loadFileAsData(bytes)) << name;
    return bytes;
}

juce::MemoryBlock savedStateFixture(const char* name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(juce::File(TESSARINE_SAVED_STATES).getChildFile(name).loadFileAsData(bytes)) << name;
    return bytes;
}

// Every parameter's value as the processor plays it, in host order.
std::vector<float> played(TessarineProcessor& p)
{
    std::vector<float> values;
    for (const auto& declaration : ParameterDeclarations::table)
        values.push_back(p.parameterState().getRawParameterValue(declaration.id)->load());
    return values;
}

juce::ValueTree savedTree(TessarineProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}

// The parameters lacks-parameters.tss leaves out of effects.tss, and a value away from the default for each.
struct Lacking
{
    const char* id;
    float elsewhere;
};
constexpr Lacking lacking[]{{"mix", 0.2f}, {"fx_eq2_gain", 7.5f}, {"scan_rate", 3.0f}, {"view", 2.0f}};

// A state that lacks parameters restores them to their defaults, whatever the instance played before, by
// the host's restore and as a look alike; everything it does carry is restored as from the full state.
TEST(StateRevisionsTest, AParameterTheStateLacksPlaysItsDefault)
{
    const auto lacks = formatFixture("lacks-parameters.tss");
    TessarineProcessor fresh;
    const auto defaults = played(fresh);

    TessarineProcessor full;
    const auto whole = savedStateFixture("effects.tss");
    ASSERT_TRUE(full.restoreState(whole.getData(), static_cast<int>(whole.getSize())));
    auto expected = played(full);
    for (const auto& l : lacking)
    {
        const auto index = findParameterDeclaration(l.id)->index;
        ASSERT_NE(l.elsewhere, defaults[static_cast<size_t>(index)]) << l.id;
        expected[static_cast<size_t>(index)] = defaults[static_cast<size_t>(index)];
    }

    for (const bool asLook : {false, true})
    {
        SCOPED_TRACE(asLook ? "as a look" : "as a host's state");
        TessarineProcessor p;
        for (const auto& l : lacking)
            setParameter(p, l.id, l.elsewhere);
        if (asLook)
        {
            EXPECT_EQ(p.loadLook(lacks), "");
        }
        else
        {
            p.setStateInformation(lacks.getData(), static_cast<int>(lacks.getSize()));
        }
        const auto restored = played(p);
        for (const auto& declaration : ParameterDeclarations::table)
        {
            const auto i = static_cast<size_t>(declaration.index);
            EXPECT_FLOAT_EQ(restored[i], expected[i])
                << declaration.id; // a skewed range holds some only to an ulp
        }
        EXPECT_EQ(p.getImageName(), full.getImageName());
    }
}

// A state with no parameters at all gives none, so the picture it brings plays with every default.
TEST(StateRevisionsTest, AStateWithoutParametersPlaysEveryDefault)
{
    juce::ValueTree pictureOnly("TessarineState");
    pictureOnly.setProperty("imageName", "half.png", nullptr);
    pictureOnly.setProperty("imageData", upperHalfWhitePng(), nullptr);
    juce::MemoryOutputStream bytes;
    pictureOnly.writeToStream(bytes);

    TessarineProcessor fresh;
    TessarineProcessor p;
    setParameter(p, "treatment", 4.0f);
    setParameter(p, "level", -6.0f);
    ASSERT_TRUE(p.restoreState(bytes.getData(), static_cast<int>(bytes.getDataSize())));
    EXPECT_EQ(played(p), played(fresh));
    EXPECT_EQ(p.getImageName(), "half.png");
}

// A state from a newer format: what this version knows is loaded, the user is told, and nothing it does not
// understand survives into the next save, which is in this version's format.
TEST(StateRevisionsTest, AStateFromANewerFormatLoadsWhatItKnowsAndSaysSo)
{
    const auto future = formatFixture("future-format.tss");
    TessarineProcessor known;
    const auto whole = savedStateFixture("effects.tss");
    ASSERT_TRUE(known.restoreState(whole.getData(), static_cast<int>(whole.getSize())));

    TessarineProcessor p;
    const auto restored = p.restoreState(future.getData(), static_cast<int>(future.getSize()));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored.notice.contains("newer")) << restored.notice;
    EXPECT_TRUE(restored.notice.contains("99")) << restored.notice;
    EXPECT_EQ(played(p), played(known));
    EXPECT_EQ(p.getImageBytes(), known.getImageBytes());

    const auto saved = savedTree(p);
    EXPECT_EQ(StateRevisions::versionOf(saved), StateRevisions::current);
    EXPECT_FALSE(saved.hasProperty("frameOrder"));
    EXPECT_FALSE(saved.getChildWithName("FRAMES").isValid());
    EXPECT_FALSE(saved.getChildWithName("PARAMETERS").getChildWithProperty("id", "future_knob").isValid());
    EXPECT_EQ(saved.getChildWithName("PARAMETERS").getNumChildren(), numParameters);

    // The host's restore leaves the notice for the editor, once; a look returns it to show.
    TessarineProcessor host;
    host.setStateInformation(future.getData(), static_cast<int>(future.getSize()));
    EXPECT_EQ(host.takeStateNotice(), restored.notice);
    EXPECT_EQ(host.takeStateNotice(), "");
    host.setStateInformation(whole.getData(), static_cast<int>(whole.getSize()));
    EXPECT_EQ(host.takeStateNotice(), "");
    EXPECT_EQ(host.loadLook(future), restored.notice);

    // A state of this version or an earlier one has nothing to say.
    EXPECT_EQ(p.restoreState(whole.getData(), static_cast<int>(whole.getSize())).notice, "");
}

// A format 2 state knew one frame size: it plays Standard, whatever the instance played before.
TEST(StateRevisionsTest, AFormatTwoStatePlaysTheStandardResolution)
{
    const auto version2 = formatFixture("format-2.tss");
    TessarineProcessor p;
    setParameter(p, "resolution", static_cast<float>(Resolution::ultra));
    ASSERT_TRUE(p.restoreState(version2.getData(), static_cast<int>(version2.getSize())));
    EXPECT_EQ(getParameter(p, "resolution"), static_cast<float>(Resolution::standard));
    EXPECT_EQ(getParameter(p, "fx_eq3_q"), 7.0f) << "what it does hold is restored";
}

// A format 4 state holds a sequence: every picture comes back in order with its own bytes, and so does the
// way it advances; saved again, it is the same sequence.
TEST(StateRevisionsTest, AFormatFourStateBringsBackItsSequence)
{
    const auto version4 = formatFixture("format-4-sequence.tss");
    TessarineProcessor p;
    ASSERT_TRUE(p.restoreState(version4.getData(), static_cast<int>(version4.getSize())));
    ASSERT_TRUE(p.waitForMask(10000));
    EXPECT_EQ(p.maskSnapshot().frames->masks.size(), 3u);
    EXPECT_EQ(getParameter(p, "advance"), static_cast<float>(Advance::eachCycle));
    EXPECT_EQ(getParameter(p, "frame"), 2.0f);
    EXPECT_EQ(getParameter(p, "switch"), static_cast<float>(FrameSwitch::nextCycle));

    const auto saved = savedTree(p);
    const auto more = saved.getChildWithName("morePictures");
    ASSERT_EQ(more.getNumChildren(), 2);
    EXPECT_EQ(more.getChild(0).getProperty("imageName").toString(), "red.png");
    EXPECT_EQ(more.getChild(1).getProperty("imageName").toString(), "blue.png");

    TessarineProcessor again;
    const auto state = p.currentLook();
    ASSERT_TRUE(again.restoreState(state.getData(), static_cast<int>(state.getSize())));
    const auto stateAgain = again.currentLook();
    EXPECT_TRUE(stateAgain == state) << juce::ValueTree::readFromData(state.getData(), state.getSize()).toXmlString()
                                     << juce::ValueTree::readFromData(stateAgain.getData(), stateAgain.getSize()).toXmlString();

    // An earlier state's single picture is a sequence of one, held.
    const auto version2 = formatFixture("format-2.tss");
    ASSERT_TRUE(p.restoreState(version2.getData(), static_cast<int>(version2.getSize())));
    ASSERT_TRUE(p.waitForMask(10000));
    EXPECT_EQ(p.maskSnapshot().frames->masks.size(), 1u);
    EXPECT_EQ(getParameter(p, "advance"), static_cast<float>(Advance::hold));
    EXPECT_FALSE(savedTree(p).getChildWithName("morePictures").isValid());
}

// What a stored version property reads as; every state is saved at the current version.
TEST(StateRevisionsTest, VersionsAreReadAsStoredAndSavedAsCurrent)
{
    struct Case
    {
        const char* label;
        juce::var stored;
        int version;
    };
    const Case cases[]{{"absent (1.1.0)", {}, 1},
                       {"one", 1, 1},
                       {"the current one", StateRevisions::current, StateRevisions::current},
                       {"a newer one", 99, 99},
                       {"text", "2", 1},
                       {"below one", -3, 1},
                       {"a fraction", 2.5, 1}};
    for (const auto& c : cases)
    {
        juce::ValueTree state("TessarineState");
        if (!c.stored.isVoid())
            state.setProperty("formatVersion", c.stored, nullptr);
        EXPECT_EQ(StateRevisions::versionOf(state), c.version) << c.label;
        StateRevisions::bringUpToDate(state);
        EXPECT_EQ(StateRevisions::versionOf(state), std::max(c.version, StateRevisions::current)) << c.label;
    }

    TessarineProcessor p;
    EXPECT_EQ(StateRevisions::versionOf(savedTree(p)), StateRevisions::current);
    ASSERT_EQ(p.loadPicture(upperHalfWhitePng(), "half.png"), "");
    EXPECT_EQ(StateRevisions::versionOf(savedTree(p)), StateRevisions::current);
}
} // namespace
