/*
 * Pins the parameters as hosts and users meet them: order, ids, names, defaults, ranges and texts.
 * The layout tests ask a live TessarineProcessor, while the tests of formatting, parsing, beat
 * tables and synced delay call the free functions directly, mostly looping over a table of cases.
 * The last part walks the declaration table and checks that the settings structs start from the
 * same defaults, so a default changed in one place has to be changed in the other.
 */
#include "core/Parameters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
// GoogleTest builds a new fixture for each test, so a parameter set in one test is back at its
// default in the next.
struct LayoutFixture : ::testing::Test
{
    TessarineProcessor processor;

    // The index is the host's position and has to be in range, since the result is dereferenced
    // unchecked.
    juce::RangedAudioParameter& at(int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[index]);
    }
    // The id must exist: getParameter gives null for an unknown one. Tests for a missing id
    // therefore ask the parameter state directly.
    juce::RangedAudioParameter& byId(const juce::String& id)
    {
        return *processor.parameterState().getParameter(id);
    }
};

TEST_F(LayoutFixture, HostOrderMatchesTheIndexEnumAndIdTables)
{
    // An ASSERT, because the lookups by index below rely on the list having its full length.
    ASSERT_EQ(processor.getParameters().size(), numParameters);
    // Literal positions stand beside the enum on purpose: if a parameter were inserted in both the
    // enum and the layout, those two would still agree, but these numbers would not.
    EXPECT_EQ(at(0).getParameterID(), "treatment");
    EXPECT_EQ(at(58).getParameterID(), "fx_eq3_mode");
    EXPECT_EQ(at(Param::mix).getParameterID(), "mix");
    EXPECT_EQ(at(Param::view).getParameterID(), "view");
    EXPECT_EQ(at(Param::fxEq2Gain).getParameterID(), "fx_eq2_gain");
    for (int i = 0; i < numImageParameters; ++i)
        EXPECT_EQ(at(i).getParameterID(), imageParameterIds[static_cast<size_t>(i)]);
    for (size_t node = 0; node < 3; ++node)
    {
        EXPECT_NE(processor.parameterState().getParameter(eqFrequencyIds[node]), nullptr);
        EXPECT_NE(processor.parameterState().getParameter(eqGainIds[node]), nullptr);
    }
    EXPECT_STREQ(eqModeIds[1], "");
    // The middle node has no mode parameter, while the third does: fx_eq3_mode, at position 58
    // above.
    EXPECT_EQ(processor.parameterState().getParameter("fx_eq2_mode"), nullptr);
}

TEST_F(LayoutFixture, OnlyViewIsHiddenFromAutomation)
{
    for (auto* p : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*>(p)->getParameterID();
        EXPECT_EQ(p->isAutomatable(), id != "view") << id;
    }
}

// The default is in the parameter's own unit, not the host's 0 to 1: 8000 for a frequency in
// hertz, 0.35 for 35 %.
struct DefaultCase
{
    const char* id;
    const char* name;
    float defaultValue;
    const char* defaultText;
};

TEST_F(LayoutFixture, NamesDefaultsAndTheirTexts)
{
    const DefaultCase cases[] = {
        {"treatment", "Treatment", 0.0f, "Raw"},
        {"dither_threshold", "Dither Threshold", 128.0f, "128"},
        {"dither_spread", "Dither Spread", 1.0f, "100 %"},
        {"half_angle", "Halftone Angle", 45.0f, "45\xc2\xb0"},
        {"ascii_invert", "Ascii Invert", 0.0f, "Off"},
        {"depth", "Strength", 1.0f, "100 %"},
        {"scan_length", "Scan Length", 1.0f, "1 Bar"},
        {"scan_rate", "Scan Rate", 0.25f, "0.25 Hz"},
        {"level", "Level", 0.0f, "0.0 dB"},
        {"input_gain", "Input", 0.0f, "0.0 dB"},
        {"view", "View", 0.0f, "EQ Curve"},
        {"fx_drive_tone", "Distortion Tone", 8000.0f, "8.00 kHz"},
        {"fx_delay_div", "Delay Division", 8.0f, "1/4"},
        {"fx_delay_time", "Delay Time", 350.0f, "350 ms"},
        {"fx_delay_fb", "Delay Feedback", 0.35f, "35 %"},
        {"fx_eq_on", "EQ3 On", 1.0f, "On"},
        {"fx_eq1_freq", "EQ3 Node 1 Frequency", 100.0f, "100 Hz"},
        {"fx_eq2_freq", "EQ3 Node 2 Frequency", 1000.0f, "1.00 kHz"},
        {"fx_eq2_q", "EQ3 Node 2 Q", 0.71f, "0.71"},
        {"fx_eq3_freq", "EQ3 Node 3 Frequency", 8000.0f, "8.00 kHz"},
        {"fx_eq3_mode", "EQ3 Node 3 Mode", 0.0f, "Bell"},
    };
    for (const auto& c : cases)
    {
        auto& p = byId(c.id);
        EXPECT_EQ(p.getName(100), c.name) << c.id;
        // getDefaultValue gives the host's 0 to 1 value, so it is converted back before comparing.
        // The tolerance of FLOAT_EQ absorbs what the trip through a skewed range loses.
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getDefaultValue()), c.defaultValue) << c.id;
        EXPECT_EQ(p.getText(p.getDefaultValue(), 100), juce::String(juce::CharPointer_UTF8(c.defaultText)))
            << c.id;
    }
}

TEST_F(LayoutFixture, SkewsAndIntervalsShapeTheRanges)
{
    // A skew below 1 gives the low end more of the control's travel. At 0.5, the middle of the
    // travel is 0.5 squared, a quarter of the way up the range.
    EXPECT_FLOAT_EQ(byId("scan_rate").getNormalisableRange().skew, 0.4f);
    EXPECT_FLOAT_EQ(byId("fx_drive_tone").getNormalisableRange().skew, 0.3f);
    EXPECT_FLOAT_EQ(byId("fx_eq1_freq").getNormalisableRange().skew, 0.25f);
    EXPECT_FLOAT_EQ(byId("fx_delay_time").getNormalisableRange().skew, 0.5f);

    // Whole-number parameters never hold fractions.
    auto& levels = byId("poster_levels");
    // Hosts set values as 0 to 1, so 4.4 is converted first. Whatever step drops the fraction, the
    // value read back must be 4.
    levels.setValueNotifyingHost(levels.convertTo0to1(4.4f));
    EXPECT_FLOAT_EQ(TestSupport::getParameter(processor, "poster_levels"), 4.0f);
}

// Serves both directions: the formatting tests feed in the value and expect the text, the parsing
// test feeds in the text and expects the value.
struct FormatCase
{
    ValueFormat format;
    float value;
    const char* text;
};

TEST(ValueFormatTest, FormatsEachCode)
{
    // Percentages are stored as fractions, so 0.3 shows as 30 %. Hertz has two decimals below 10,
    // none from 10 up, and turns to kHz at 1000. A format outside the enum, here 42, falls back to
    // a plain number with two decimals.
    const FormatCase cases[] = {
        {ValueFormat::Plain, 0.71f, "0.71"},           {ValueFormat::Percent, 0.3f, "30 %"},
        {ValueFormat::Percent, 1.0f, "100 %"},         {ValueFormat::Decibels, -3.5f, "-3.5 dB"},
        {ValueFormat::Decibels, 0.0f, "0.0 dB"},       {ValueFormat::Hertz, 8000.0f, "8.00 kHz"},
        {ValueFormat::Hertz, 1000.0f, "1.00 kHz"},     {ValueFormat::Hertz, 0.25f, "0.25 Hz"},
        {ValueFormat::Hertz, 4.0f, "4.00 Hz"},         {ValueFormat::Hertz, 350.0f, "350 Hz"},
        {ValueFormat::Hertz, 200.0f, "200 Hz"},        {ValueFormat::Hertz, 999.7f, "1.00 kHz"},
        {ValueFormat::Milliseconds, 350.0f, "350 ms"}, {ValueFormat::Integer, -37.0f, "-37"},
        {ValueFormat::Degrees, 45.0f, "45\xc2\xb0"},   {static_cast<ValueFormat>(42), 1.5f, "1.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatParameterValue(c.format, c.value), juce::String(juce::CharPointer_UTF8(c.text)))
            << static_cast<int>(c.format) << " " << c.value;
}

// The unit is chosen on the number as it is shown, so a value that rounds onto a boundary shows in the unit
// above it (999.99994 is what the skewed EQ range gives back for 1000).
TEST(ValueFormatTest, HertzUnitFollowsTheRoundedValue)
{
    // 999.5 rounds to 1000 and so shows as 1.00 kHz, while 999.4 rounds to 999 and stays in Hz.
    // The step at 10 works alike: 9.996 would read 10.00 with two decimals, so it shows as 10 Hz,
    // but 9.99 keeps its decimals.
    const FormatCase cases[] = {
        {ValueFormat::Hertz, 999.99994f, "1.00 kHz"}, {ValueFormat::Hertz, 1000.0f, "1.00 kHz"},
        {ValueFormat::Hertz, 999.5f, "1.00 kHz"},     {ValueFormat::Hertz, 999.4f, "999 Hz"},
        {ValueFormat::Hertz, 9.9999f, "10 Hz"},       {ValueFormat::Hertz, 10.0f, "10 Hz"},
        {ValueFormat::Hertz, 9.996f, "10 Hz"},        {ValueFormat::Hertz, 9.99f, "9.99 Hz"},
        {ValueFormat::Hertz, 10.4f, "10 Hz"},         {ValueFormat::Hertz, 9999.9f, "10.00 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatParameterValue(c.format, c.value), c.text) << c.value;
}

TEST(ValueFormatTest, ParsesTypedText)
{
    // A bare number is taken in the unit shown to the user, so 50 typed into a percentage means
    // 0.5. A k in either case multiplies by 1000, and spaces around the number or a missing one
    // before the unit do no harm.
    const FormatCase cases[] = {
        {ValueFormat::Hertz, 2000.0f, "2k"},      {ValueFormat::Hertz, 2000.0f, "2K"},
        {ValueFormat::Hertz, 2500.0f, "2.5 KHz"}, {ValueFormat::Hertz, 440.0f, " 440 Hz"},
        {ValueFormat::Percent, 0.5f, "50"},       {ValueFormat::Percent, 0.25f, "25 %"},
        {ValueFormat::Decibels, -3.0f, "-3 dB"},  {ValueFormat::Milliseconds, 12.5f, "12.5ms"},
        {ValueFormat::Plain, 0.71f, "0.71"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(parseParameterText(c.format, c.text), c.value) << c.text;
}

TEST(ChoiceTablesTest, BeatTablesClampTheirIndex)
{
    // The index arrives as a parameter's float value. Below the table it gives the first entry (-3
    // gives 2 beats), beyond it the last (9 gives 32).
    EXPECT_DOUBLE_EQ(tableAt(scanLengthBeats, 1.0f), 4.0);
    EXPECT_DOUBLE_EQ(tableAt(scanLengthBeats, -3.0f), 2.0);
    EXPECT_DOUBLE_EQ(tableAt(scanLengthBeats, 9.0f), 32.0);
    EXPECT_DOUBLE_EQ(tableAt(delayDivisionBeats, 8.0f), 1.0);
    // Two thirds of a beat is a quarter-note triplet: three of them fill two beats.
    EXPECT_DOUBLE_EQ(tableAt(delayDivisionBeats, 7.0f), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(tableAt(delayDivisionBeats, 13.0f), 4.0);
}
} // namespace

namespace
{
// The settings structs of the picture and the post chain start from defaults of their own (the stages' tests
// use them); they must be the parameters' defaults, as the table writes them.
template <typename Settings, typename Write> bool defaultsAgree(Write write)
{
    // Both built over zeroed bytes, so that padding compares equal.
    alignas(Settings) unsigned char own[sizeof(Settings)]{};
    alignas(Settings) unsigned char fromTable[sizeof(Settings)]{};
    new (own) Settings;
    // This copy starts from the struct's own defaults too, so a field that no declaration writes
    // is equal on both sides and the result turns on the fields the table does write.
    auto* written = new (fromTable) Settings;
    for (const auto& declaration : ParameterDeclarations::table)
        write(declaration, *written);
    // Comparing bytes takes in every field without naming them, so a new one is covered at once.
    // It suits structs of plain values; a member owning memory would differ by its address, and no
    // destructor is run here.
    return std::memcmp(own, fromTable, sizeof(Settings)) == 0;
}

TEST(ParameterTableTest, TheStagesDefaultSettingsAreTheParametersDefaults)
{
    EXPECT_TRUE((defaultsAgree<ImageEngine::Settings>(
        [](const ParameterDeclaration& declaration, ImageEngine::Settings& s)
        {
            // The table holds every kind of parameter; a null writer marks one that does not feed
            // this struct. The post chain's pass below skips in the same way.
            if (declaration.toImage != nullptr)
                declaration.toImage(s, declaration.defaultValue);
        })));
    EXPECT_TRUE((defaultsAgree<PostChainParams>(
        [](const ParameterDeclaration& declaration, PostChainParams& p)
        {
            if (declaration.toPostChain != nullptr)
                declaration.toPostChain(p, declaration.defaultValue);
        })));
}

TEST(ParameterTableTest, SyncedDelayFollowsTheTempoDownTo20Bpm)
{
    // At 120 BPM a beat lasts 500 ms. At 100 BPM it lasts 600 ms, and an eighth triplet is a third
    // of that, 200 ms. 10 BPM is raised to 20, so a bar is four beats of 3000 ms, not of 6000.
    // Division 99 is held to the last entry, four beats, which at 60 BPM makes 4000 ms.
    EXPECT_DOUBLE_EQ(syncedDelayMs(static_cast<float>(DelayDivision::d4), 120.0), 500.0);
    EXPECT_DOUBLE_EQ(syncedDelayMs(static_cast<float>(DelayDivision::d8t), 100.0), 200.0);
    EXPECT_DOUBLE_EQ(syncedDelayMs(static_cast<float>(DelayDivision::bar), 10.0), 12000.0);
    EXPECT_DOUBLE_EQ(syncedDelayMs(99.0f, 60.0), 4000.0);
}
} // namespace
