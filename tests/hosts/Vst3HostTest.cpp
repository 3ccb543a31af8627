// Loads the built Tessarine.vst3 through JUCE's VST3 hosting, the way a JUCE-based DAW would, and checks what
// a host sees: identity, parameters, latency, programs, state and audio.

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int factoryLatency = 2048;
constexpr int expectedParameterCount = 59;

// An installed copy is tested by naming it in TESSARINE_VST3 and TESSARINE_CLI; otherwise the build's own.
juce::String builtOrNamed(const char* variable, const char* built)
{
    const auto named = juce::SystemStats::getEnvironmentVariable(variable, {});
    return named.isNotEmpty() ? named : juce::String(built);
}
const juce::String vst3Path = builtOrNamed("TESSARINE_VST3", TESSARINE_VST3_PATH);
const juce::String cliPath = builtOrNamed("TESSARINE_CLI", TESSARINE_CLI_PATH);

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

const juce::PluginDescription& description()
{
    static const auto found = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, vst3Path);
        return types.isEmpty() ? juce::PluginDescription{} : *types.getFirst();
    }();
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(description(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << "could not load " << vst3Path << ": " << error;
    return instance;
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

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance, const juce::String& name)
{
    juce::AudioProcessorParameter* match = nullptr;
    for (auto* p : instance.getParameters())
        if (p->getName(1024) == name)
        {
            EXPECT_EQ(match, nullptr) << "two parameters named " << name;
            match = p;
        }
    EXPECT_NE(match, nullptr) << "no parameter named " << name;
    return match;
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

void processSilence(juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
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
    EXPECT_FALSE(plugin->acceptsMidi());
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

TEST(Vst3Host, StateRestoresEveryParameterInAFreshInstance)
{
    constexpr int blockSize = 256;
    auto source = loadPlugin(48000.0, blockSize);
    ASSERT_NE(source, nullptr);
    source->prepareToPlay(48000.0, blockSize);

    struct Change
    {
        const char* name;
        float normalised;
    };
    const Change changes[] = {
        {"Treatment", 0.5f}, {"Mix", 0.5f},          {"Level", 0.25f},
        {"Scan Rate", 0.8f}, {"Ascii Invert", 1.0f}, {"EQ3 Node 2 Gain", 0.75f},
        {"View", 1.0f},
    };
    for (const auto& change : changes)
        if (auto* p = parameterNamed(*source, change.name))
        {
            ASSERT_GT(std::abs(p->getDefaultValue() - change.normalised), 0.1f) << change.name;
            p->setValueNotifyingHost(change.normalised);
        }

    // Hosts hand parameter changes to the processor with the next block.
    processSilence(*source, blockSize);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);
    source->releaseResources();

    auto restored = loadPlugin(48000.0, blockSize);
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const auto& before = source->getParameters();
    const auto& after = restored->getParameters();
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(before[i]->getName(1024));
        EXPECT_NEAR(after[i]->getValue(), before[i]->getValue(), 1.0e-6f);
        EXPECT_EQ(after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText());
    }

    // The comparison above would also hold if nothing had changed, so the changes must be in the restored
    // copy.
    for (const auto& change : changes)
        if (auto* p = parameterNamed(*restored, change.name))
        {
            EXPECT_NEAR(p->getValue(), change.normalised, 0.02f) << change.name;
            EXPECT_NE(p->getCurrentValueAsText(), p->getText(p->getDefaultValue(), 1024)) << change.name;
        }
}

// A parameter the host sees as stepped reads as one of its steps.
bool readsAsStep(juce::AudioProcessorParameter& p, float v)
{
    const auto steps = p.getNumSteps();
    if (steps <= 1 || steps >= juce::AudioProcessor::getDefaultNumParameterSteps())
        return true;
    const auto scaled = v * static_cast<float>(steps - 1);
    return std::abs(scaled - std::round(scaled)) < 1.0e-4f;
}

// Our parameters; the wrapper's bypass switch comes last and is the host's, not part of the state.
int ourParameterCount(juce::AudioPluginInstance& plugin)
{
    return plugin.getParameters().size() - 1;
}

// Random normalised values, which put toggles, choices and whole-number parameters between their steps.
void setRandomValues(juce::AudioPluginInstance& plugin, juce::Random& random)
{
    const auto& hosted = plugin.getParameters();
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        hosted[i]->setValue(random.nextFloat());
}

// Plays silence and pumps the host's message loop, as a host does between its own calls, until every
// parameter reads as one of its steps: the plug-in reports the steps it holds from its message thread,
// whenever that gets to run. The limit is only there so that a plug-in that never reports fails the test.
bool settleOnSteps(juce::AudioPluginInstance& plugin, int blockSize)
{
    const auto& hosted = plugin.getParameters();
    const auto limit = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    while (juce::Time::getMillisecondCounterHiRes() < limit)
    {
        processSilence(plugin, blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        bool settled = true;
        for (int i = 0; i < ourParameterCount(plugin) && settled; ++i)
            settled = readsAsStep(*hosted[i], hosted[i]->getValue());
        if (settled)
            return true;
    }
    return false;
}

std::vector<float> readValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        values.push_back(plugin.getParameters()[i]->getValue());
    return values;
}

void expectValues(juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    const auto& hosted = plugin.getParameters();
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        EXPECT_NEAR(hosted[i]->getValue(), expected[static_cast<size_t>(i)], 1.0e-6f)
            << hosted[i]->getName(1024) << " not restored";
}

// A host reads back what a parameter holds, saves, changes things and restores: every parameter must read as
// before. The plug-in holds the nearest step of an in-between value and tells the host so (pluginval's "not
// restored on setStateInformation").
TEST(Vst3Host, StateBringsBackEveryParameterAsTheHostReadIt)
{
    constexpr int blockSize = 256;
    auto plugin = loadPlugin(48000.0, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, blockSize);
    ASSERT_EQ(ourParameterCount(*plugin), expectedParameterCount);
    const auto& hosted = plugin->getParameters();

    juce::Random random(20251215);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        setRandomValues(*plugin, random);
        settleOnSteps(*plugin, blockSize);
        const auto read = readValues(*plugin);
        int stepped = 0;
        for (int i = 0; i < ourParameterCount(*plugin); ++i)
        {
            EXPECT_TRUE(readsAsStep(*hosted[i], read[static_cast<size_t>(i)]))
                << hosted[i]->getName(1024) << " reads " << read[static_cast<size_t>(i)]
                << ", between its steps";
            if (hosted[i]->getNumSteps() < juce::AudioProcessor::getDefaultNumParameterSteps())
                ++stepped;
        }
        // The host sees ten toggles and eleven choices as stepped; whole-number parameters look continuous
        // to it, but hold whole numbers all the same.
        EXPECT_EQ(stepped, 21);

        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u);
        setRandomValues(*plugin, random);
        settleOnSteps(*plugin, blockSize);
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        expectValues(*plugin, read);
    }
    plugin->releaseResources();
}

// Threads that keep every core busy while they live, so that message-thread timers and async updates run
// late.
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back(
                [this]
                {
                    while (!stop.load(std::memory_order_relaxed))
                        sink.fetch_add(1, std::memory_order_relaxed);
                });
    }
    ~BusyCores()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop{false};
    std::atomic<unsigned> sink{0};
    std::vector<std::thread> threads;
};

// The plug-in's editor in a desktop window, as a host shows it.
struct EditorWindow
{
    explicit EditorWindow(juce::AudioPluginInstance& plugin) : editor(plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(editor.get(), true);
        window.setVisible(true);
    }
    ~EditorWindow() { window.clearContentComponent(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window{"Tessarine", juce::Colours::black, 0, true};

    JUCE_DECLARE_NON_COPYABLE(EditorWindow)
};

// A restore wins over whatever the plug-in still had under way from the values before it (held-step reports,
// the editor's attachments and timers), even when all of that runs late: the editor open, the cores busy,
// in-between values set just before the restore and the message loop pumped for a while after it, with
// blocks played, so that anything the host passed on from before the restore reaches the processor.
TEST(Vst3Editor, RestoredStateWinsOverLateUpdates)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
    constexpr int blockSize = 256;
    auto plugin = loadPlugin(48000.0, blockSize);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, blockSize);
    const EditorWindow shown(*plugin);
    ASSERT_NE(shown.editor, nullptr);

    const BusyCores busy;
    juce::Random random(20261216);
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        setRandomValues(*plugin, random);
        ASSERT_TRUE(settleOnSteps(*plugin, blockSize));
        const auto saved = readValues(*plugin);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);

        setRandomValues(*plugin, random);
        processSilence(*plugin, blockSize);
        // Some of the plug-in's reports of the new values are under way, some not yet.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(random.nextInt(60));
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        for (int i = 0; i < 20; ++i)
        {
            processSilence(*plugin, blockSize);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        expectValues(*plugin, saved);
        if (::testing::Test::HasFailure())
            break;
    }
    plugin->releaseResources();
}

// The editor as a host shows it: on the desktop (a virtual X display under ctest), resized by the host.
TEST(Vst3Editor, OpensAtItsInitialSizeAndKeepsItsSizeRules)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const auto area = display->userArea.toFloat();
    const auto f = juce::jlimit(0.5f, 1.0f, (area.getHeight() - 100.0f) / 830.0f);
    // Never larger than the display leaves room for, and at most one and a half times the design.
    const auto largest = juce::jlimit(
        0.5f, 1.5f, std::min((area.getHeight() - 100.0f) / 830.0f, (area.getWidth() - 20.0f) / 1120.0f));
    const auto largestWidth = juce::roundToInt(1120.0f * largest);
    const auto largestHeight = juce::roundToInt(830.0f * largest);

    auto instance = loadPlugin();
    ASSERT_NE(instance, nullptr);
    const EditorWindow shown(*instance);
    ASSERT_NE(shown.editor, nullptr);
    auto& editor = shown.editor;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    // JUCE's VST3 wrapper constrains with the ratio in single precision and rounds the result up to whole
    // pixels, so a side can come out one pixel larger than asked; the content is scaled to fit either way.
    constexpr int wrapperRounding = 1;
    EXPECT_NEAR(editor->getWidth(), juce::roundToInt(1120.0f * f), wrapperRounding)
        << "display height " << display->userArea.getHeight();
    EXPECT_NEAR(editor->getHeight(), juce::roundToInt(830.0f * f), wrapperRounding);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{560, 415, 560, 415},
                          {largestWidth, largestHeight, largestWidth, largestHeight},
                          {300, 200, 560, 415},
                          {3000, 2000, largestWidth, largestHeight}};
    for (const auto& c : cases)
    {
        editor->setSize(c.width, c.height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_NEAR(editor->getWidth(), c.expectedWidth, wrapperRounding)
            << "asked " << c.width << "x" << c.height;
        EXPECT_NEAR(editor->getHeight(), c.expectedHeight, wrapperRounding)
            << "asked " << c.width << "x" << c.height;
    }
    editor->setSize(1400, 830); // off the ratio, as a host might ask
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NEAR(static_cast<double>(editor->getWidth()) / editor->getHeight(), 1120.0 / 830.0, 0.01)
        << editor->getWidth() << "x" << editor->getHeight();
}
} // namespace

void ignoreXErrors();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
