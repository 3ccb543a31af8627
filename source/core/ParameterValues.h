#pragma once

#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The parameters' current values, read lock-free from any thread by their index, and the settings the
// picture and the post chain are given, made from them by the parameter table.
class ParameterValues
{
public:
    explicit ParameterValues(juce::AudioProcessorValueTreeState& state);

    float operator[](Param::Index index) const noexcept
    {
        return raw[static_cast<size_t>(index)]->load(std::memory_order_relaxed);
    }
    bool isOn(Param::Index index) const noexcept { return (*this)[index] > 0.5f; }

    ImageEngine::Settings imageSettings() const noexcept;
    // The delay follows bpm when it is synced.
    PostChainParams postChain(double bpm) const noexcept;

private:
    std::array<std::atomic<float>*, numParameters> raw{};
};
