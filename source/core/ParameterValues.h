#pragma once

#include "Parameters.h"

#include <array>
#include <atomic>

// The parameters' values as the engine and the picture read them, lock-free from any thread by their index,
// and the settings the picture and the post chain are given, made from them by the parameter table. They
// start at the table's defaults; whoever owns the parameters (the plug-in's tree, a test, the command line)
// sets them, so the engine needs nothing of the plug-in framework.
class ParameterValues
{
public:
    ParameterValues() noexcept;

    float operator[](Param::Index index) const noexcept
    {
        return values[static_cast<size_t>(index)].load(std::memory_order_relaxed);
    }
    bool isOn(Param::Index index) const noexcept { return (*this)[index] > 0.5f; }

    // In the parameter's own units, as the plug-in's tree holds it; not clamped here.
    void set(Param::Index index, float value) noexcept
    {
        values[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    }

    ImageEngine::Settings imageSettings() const noexcept;
    // The delay follows bpm when it is synced.
    PostChainParams postChain(double bpm) const noexcept;

private:
    std::array<std::atomic<float>, numParameters> values;
};
