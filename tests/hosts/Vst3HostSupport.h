#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The built plug-in loaded through JUCE's VST3 hosting, and what the host tests ask of it.
namespace Vst3HostSupport
{
inline constexpr int expectedParameterCount = 63;

// An installed copy is tested by naming it in TESSARINE_VST3 and TESSARINE_CLI; otherwise the build's own.
inline juce::String builtOrNamed(const char* variable, const char* built)
{
    const auto named = juce::SystemStats::getEnvironmentVariable(variable, {});
    return named.isNotEmpty() ? named : juce::String(built);
}

inline const juce::String vst3Path = builtOrNamed("TESSARINE_VST3", TESSARINE_VST3_PATH);
inline const juce::String cliPath = builtOrNamed("TESSARINE_CLI", TESSARINE_CLI_PATH);

inline const juce::PluginDescription& description()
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

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin(double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(description(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << "could not load " << vst3Path << ": " << error;
    return instance;
}

inline juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance,
                                                     const juce::String& name)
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

inline void processSilence(juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
}
// A parameter the host sees as stepped reads as one of its steps.
inline bool readsAsStep(juce::AudioProcessorParameter& p, float v)
{
    const auto steps = p.getNumSteps();
    if (steps <= 1 || steps >= juce::AudioProcessor::getDefaultNumParameterSteps())
        return true;
    const auto scaled = v * static_cast<float>(steps - 1);
    return std::abs(scaled - std::round(scaled)) < 1.0e-4f;
}

// Our parameters; the wrapper's bypass switch comes last and is the host's, not part of the state.
inline int ourParameterCount(juce::AudioPluginInstance& plugin)
{
    return plugin.getParameters().size() - 1;
}

// Random normalised values, which put toggles, choices and whole-number parameters between their steps.
inline void setRandomValues(juce::AudioPluginInstance& plugin, juce::Random& random)
{
    const auto& hosted = plugin.getParameters();
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        hosted[i]->setValue(random.nextFloat());
}

// Plays silence and pumps the host's message loop, as a host does between its own calls, until every
// parameter reads as one of its steps: the plug-in reports the steps it holds from its message thread,
// whenever that gets to run. The limit is only there so that a plug-in that never reports fails the test.
inline bool settleOnSteps(juce::AudioPluginInstance& plugin, int blockSize)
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

inline std::vector<float> readValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        values.push_back(plugin.getParameters()[i]->getValue());
    return values;
}

inline void expectValues(juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    const auto& hosted = plugin.getParameters();
    for (int i = 0; i < ourParameterCount(plugin); ++i)
        EXPECT_NEAR(hosted[i]->getValue(), expected[static_cast<size_t>(i)], 1.0e-6f)
            << hosted[i]->getName(1024) << " not restored";
}
} // namespace Vst3HostSupport
