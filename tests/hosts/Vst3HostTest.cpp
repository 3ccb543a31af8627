// Loads the built Tessarine.vst3 through JUCE's VST3 hosting, the way a JUCE-based DAW would, and checks what
// a host sees: identity, parameters, latency, programs, state and audio.
#include "Vst3HostSupport.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <utility>
#include <vector>

using namespace Vst3HostSupport;

namespace
{
constexpr int factoryLatency = 2048;

struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    juce::String defaultText;
    bool automatable = true;
};

// The CLI links the same parameter layout as the plug-in, so it is the reference for names and texts.
std::vector<ExpectedParameter> parametersFromCli()
{
    juce::ChildProcess cli;
    if (!cli.start(juce::StringArray{cliPath, "params", "--json"}, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "could not start " << cliPath;
        return {};
    }
    const auto text = cli.readAllProcessOutput();
    EXPECT_TRUE(cli.waitForProcessToFinish(60000));
    EXPECT_EQ(cli.getExitCode(), 0u);

    std::vector<ExpectedParameter> result;
    const auto json = juce::JSON::parse(text);
    if (const auto* list = json.getArray())
        for (const auto& entry : *list)
            result.push_back({entry["id"].toString(), entry["name"].toString(),
                              entry["defaultText"].toString(), static_cast<bool>(entry["automatable"])});
    EXPECT_FALSE(result.empty()) << "unexpected output of tessarine params --json:\n" << text;
    return result;
}

juce::String fromString128(const Steinberg::Vst::String128 text)
{
    return juce::String(
        juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}

Steinberg::Vst::IComponent* componentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

// JUCE's host only learns the latency in prepareToPlay or from a restart request, so ask the plug-in
// directly.
int pluginSideLatency(juce::AudioPluginInstance& instance)
{
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor(componentOf(instance));
    return processor ? static_cast<int>(processor->getLatencySamples()) : -1;
}

// Latency changes reach the host asynchronously from the plug-in's own message thread.
int hostSideLatencyOnceSettled(juce::AudioPluginInstance& instance, int expected)
{
    for (int attempt = 0; attempt < 500 && instance.getLatencySamples() != expected; ++attempt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return instance.getLatencySamples();
}

// Runs samples start to start + n of the input through the plug-in as one host block, into the output.
void processSlice(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                  juce::AudioBuffer<float>& output, int start, int n)
{
    juce::AudioBuffer<float> block(2, n);
    for (int c = 0; c < 2; ++c)
        block.copyFrom(c, 0, input, c, start, n);
    juce::MidiBuffer midi;
    instance.processBlock(block, midi);
    for (int c = 0; c < 2; ++c)
        output.copyFrom(c, start, block, c, 0, n);
}

TEST(Vst3Host, IdentifiesAsStereoEffectFromBrondale)
{
    const auto& desc = description();
    ASSERT_EQ(desc.pluginFormatName, "VST3") << "no VST3 plug-in found in " << vst3Path;
    EXPECT_EQ(desc.name, "Tessarine");
    EXPECT_EQ(desc.manufacturerName, "Brondale Studios");
    EXPECT_EQ(desc.version, TESSARINE_PROJECT_VERSION);
    EXPECT_TRUE(desc.category.contains("Fx")) << desc.category;
    EXPECT_FALSE(desc.isInstrument);

    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Tessarine");
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi()) << "an event input, for notes that pick frames and restart the scan";
}

TEST(Vst3Host, ParametersAppearInOrderWithNamesAndDefaultTexts)
{
    const auto expected = parametersFromCli();
    ASSERT_EQ(expected.size(), static_cast<size_t>(expectedParameterCount));

    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto& hosted = plugin->getParameters();

    // JUCE's VST3 wrapper appends the bypass switch that VST3 hosts require; it is not one of ours.
    ASSERT_EQ(hosted.size(), expectedParameterCount + 1);
    EXPECT_EQ(hosted.getLast(), plugin->getBypassParameter());

    for (int i = 0; i < expectedParameterCount; ++i)
    {
        const auto& want = expected[static_cast<size_t>(i)];
        auto* p = hosted[i];
        SCOPED_TRACE(juce::String(i) + " " + want.id);
        EXPECT_EQ(p->getName(1024), want.name);
        EXPECT_EQ(p->getText(p->getDefaultValue(), 1024), want.defaultText);
        EXPECT_EQ(p->getCurrentValueAsText(), want.defaultText);
        EXPECT_EQ(p->isAutomatable(), want.automatable);
    }

    struct Anchor
    {
        const char* name;
        const char* defaultText;
    };
    const Anchor anchors[] = {
        {"Level", "0.0 dB"},
        {"Mix", "100 %"},
        {"Scan Rate", "0.25 Hz"},
        {"Distortion Tone", "8.00 kHz"},
    };
    EXPECT_EQ(hosted[0]->getName(1024), "Treatment");
    EXPECT_EQ(hosted[0]->getCurrentValueAsText(), "Raw");
    for (const auto& anchor : anchors)
    {
        if (auto* p = parameterNamed(*plugin, anchor.name))
        {
            EXPECT_EQ(p->getCurrentValueAsText(), anchor.defaultText) << anchor.name;
        }
    }

    // The display-mode switch is not something to automate.
    int viewIndex = -1;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i].id == "view")
            viewIndex = static_cast<int>(i);
    ASSERT_GE(viewIndex, 0);
    EXPECT_FALSE(hosted[viewIndex]->isAutomatable());
}

class Vst3HostAtRate : public ::testing::TestWithParam<std::pair<double, int>>
{
};

TEST_P(Vst3HostAtRate, ReportsLatencyBeforeAndAfterPrepare)
{
    const auto [sampleRate, expectedLatency] = GetParam();
    auto plugin = loadPlugin(sampleRate);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(pluginSideLatency(*plugin), factoryLatency);

    plugin->prepareToPlay(sampleRate, 512);
    EXPECT_EQ(pluginSideLatency(*plugin), expectedLatency);
    EXPECT_EQ(hostSideLatencyOnceSettled(*plugin, expectedLatency), expectedLatency);
    plugin->releaseResources();
}

// Choosing a resolution changes the latency, and the host hears of it: one frame plus the limiter's
// look-ahead.
TEST(Vst3Host, TheResolutionsLatencyReachesTheHost)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = loadPlugin(sampleRate);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(sampleRate, 512);
    auto* resolution = parameterNamed(*plugin, "Resolution");
    ASSERT_NE(resolution, nullptr);
    constexpr int lookAhead = 48; // one millisecond at 48 kHz
    const std::pair<float, int> choices[]{
        {1.0f, 8192}, {0.0f, 1024}, {2.0f / 3.0f, 4096}, {1.0f / 3.0f, 2048}};
    for (const auto& [normalised, frame] : choices)
    {
        resolution->setValueNotifyingHost(normalised);
        EXPECT_EQ(hostSideLatencyOnceSettled(*plugin, frame + lookAhead), frame + lookAhead)
            << resolution->getCurrentValueAsText();
        EXPECT_EQ(pluginSideLatency(*plugin), frame + lookAhead);
    }
    plugin->releaseResources();
}

// Without a picture the whole chain is a delay line: the output is the input, moved by the reported latency.
TEST_P(Vst3HostAtRate, PassesAudioThroughDelayedByReportedLatency)
{
    const auto sampleRate = GetParam().first;
    constexpr int maxBlock = 512;
    auto plugin = loadPlugin(sampleRate, maxBlock);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(sampleRate, maxBlock);
    const auto latency = hostSideLatencyOnceSettled(*plugin, GetParam().second);
    ASSERT_GT(latency, 0);

    // Quiet sines plus noise, different per channel, peaking near -9 dBFS so the limiter stays out of it.
    const int total = latency + static_cast<int>(sampleRate / 2);
    juce::AudioBuffer<float> input(2, total);
    juce::Random random(20240611);
    for (int n = 0; n < total; ++n)
    {
        const auto t = static_cast<double>(n) / sampleRate;
        input.setSample(
            0, n,
            static_cast<float>(0.25 * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * t)) +
                0.1f * (random.nextFloat() - 0.5f));
        input.setSample(
            1, n,
            static_cast<float>(0.2 * std::sin(2.0 * juce::MathConstants<double>::pi * 1234.0 * t)) +
                0.1f * (random.nextFloat() - 0.5f));
    }
    ASSERT_LT(input.getMagnitude(0, total), juce::Decibels::decibelsToGain(-0.3f));

    // Uneven block sizes, as hosts deliver them.
    const int blockSizes[] = {maxBlock, 100, 1, 333, 64};
    juce::AudioBuffer<float> output(2, total);
    for (int start = 0, k = 0; start < total; ++k)
    {
        const auto n = std::min(blockSizes[k % 5], total - start);
        processSlice(*plugin, input, output, start, n);
        start += n;
    }
    plugin->releaseResources();

    constexpr float tolerance = 1.0e-5f;
    for (int c = 0; c < 2; ++c)
    {
        float worstLead = 0.0f;
        float worstDelayed = 0.0f;
        int worstAt = -1;
        for (int n = 0; n < latency; ++n)
            worstLead = std::max(worstLead, std::abs(output.getSample(c, n)));
        for (int n = latency; n < total; ++n)
        {
            const auto error = std::abs(output.getSample(c, n) - input.getSample(c, n - latency));
            if (error > worstDelayed)
            {
                worstDelayed = error;
                worstAt = n;
            }
        }
        EXPECT_LE(worstLead, tolerance) << "channel " << c << " is not silent before the latency has passed";
        EXPECT_LE(worstDelayed, tolerance) << "channel " << c << " differs from the input delayed by "
                                           << latency << " samples, worst at sample " << worstAt;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Vst3HostAtRate,
                         ::testing::Values(std::pair{44100.0, 2092}, std::pair{48000.0, 2096},
                                           std::pair{96000.0, 2144}),
                         [](const auto& rate)
                         { return "rate" + std::to_string(static_cast<int>(rate.param.first)); });

// The host's bypass switch keeps the timing: bypassed, the output is the input delayed by the reported
// latency, and turning it on or off fades instead of jumping between the processed and the bypassed signal.
TEST(Vst3Host, BypassKeepsTheLatencyAndFades)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    auto plugin = loadPlugin(sampleRate, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(sampleRate, blockSize);
    const auto latency = hostSideLatencyOnceSettled(*plugin, 2096);
    ASSERT_EQ(latency, 2096);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);

    // At -12 dB the processed output is about a quarter of the bypassed one: both switches change the level.
    auto* level = parameterNamed(*plugin, "Level");
    ASSERT_NE(level, nullptr);
    level->setValueNotifyingHost(1.0f / 3.0f); // -24 .. +12 dB

    const int total = static_cast<int>(sampleRate * 3.0);
    const int bypassOn = static_cast<int>(sampleRate);
    const int bypassOff = static_cast<int>(sampleRate * 2.0);
    juce::AudioBuffer<float> input(2, total);
    for (int n = 0; n < total; ++n)
        for (int c = 0; c < 2; ++c)
            input.setSample(c, n,
                            static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi *
                                                              (c == 0 ? 440.0 : 660.0) * n / sampleRate)));

    juce::AudioBuffer<float> output(2, total);
    for (int start = 0; start < total; start += blockSize)
    {
        if (start == bypassOn)
            bypass->setValueNotifyingHost(1.0f);
        if (start == bypassOff)
            bypass->setValueNotifyingHost(0.0f);
        const auto n = std::min(blockSize, total - start);
        processSlice(*plugin, input, output, start, n);
    }
    plugin->releaseResources();

    const int fade = static_cast<int>(sampleRate * 0.01);
    const auto gain = juce::Decibels::decibelsToGain(-12.0f);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        const auto* in = input.getReadPointer(c);
        const auto* out = output.getReadPointer(c);

        float bypassedError = 0.0f;
        for (int n = bypassOn + fade; n < bypassOff; ++n)
            bypassedError = std::max(bypassedError, std::abs(out[n] - in[n - latency]));
        EXPECT_EQ(bypassedError, 0.0f) << "bypassed output is not the input delayed by " << latency;

        float processedError = 0.0f;
        for (int n = latency + fade; n < bypassOn; ++n)
            processedError = std::max(processedError, std::abs(out[n] - gain * in[n - latency]));
        for (int n = bypassOff + fade; n < total; ++n)
            processedError = std::max(processedError, std::abs(out[n] - gain * in[n - latency]));
        EXPECT_LT(processedError, 1.0e-4f) << "processed output is not the delayed input at -12 dB";

        float ownStep = 0.0f;
        for (int n = 1; n < total; ++n)
            ownStep = std::max(ownStep, std::abs(in[n] - in[n - 1]));
        for (const auto at : {bypassOn, bypassOff})
        {
            float step = 0.0f;
            for (int n = at - blockSize; n < at + 2 * blockSize; ++n)
                step = std::max(step, std::abs(out[n] - out[n - 1]));
            EXPECT_LE(step, ownStep * 1.02f) << "a step at the switch at sample " << at;
        }
    }
}

// JUCE's host only collects program names through a program-change parameter, which a one-program plug-in
// does not export; other hosts read the program list, so check that.
TEST(Vst3Host, ProgramListNamesTheDefaultProgram)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units(componentOf(*plugin));
    ASSERT_TRUE(units);
    ASSERT_GE(units->getProgramListCount(), 1);

    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), Steinberg::kResultTrue);
    ASSERT_GE(list.programCount, 1);

    Steinberg::Vst::String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ(fromString128(name), "Default");
}
} // namespace
