#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <memory>

// The built plug-in loaded through JUCE's VST3 hosting, and what the host tests ask of it.
namespace Vst3HostSupport
{
inline constexpr int expectedParameterCount = 60;

// An installed copy is tested by naming it in TESSARINE_VST3 and TESSARINE_CLI; otherwise the build's own.
inline juce::String builtOrNamed(const char* variable, const char* built)
{
    const auto named = juce::SystemStats::getEnvironmentVariable(variable, {});
    return named.isNotEmpty() ? named : juce::String(built);
}

inline const juce::String vst3Path = builtOrNamed("TESSARINE_VST3", TESSARINE_VST3_PATH);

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
} // namespace Vst3HostSupport
