#include "ParameterValues.h"

ParameterValues::ParameterValues(juce::AudioProcessorValueTreeState& state)
{
    for (const auto& spec : ParameterSpecs::table)
        raw[static_cast<size_t>(spec.index)] = state.getRawParameterValue(spec.id);
}

ImageEngine::Settings ParameterValues::imageSettings() const noexcept
{
    ImageEngine::Settings settings;
    for (const auto& spec : ParameterSpecs::table)
        if (spec.toImage != nullptr)
            spec.toImage(settings, (*this)[spec.index]);
    return settings;
}

PostChainParams ParameterValues::postChain(double bpm) const noexcept
{
    PostChainParams params;
    for (const auto& spec : ParameterSpecs::table)
        if (spec.toPostChain != nullptr)
            spec.toPostChain(params, (*this)[spec.index]);
    if (isOn(Param::fxDelaySync))
        params.delayTimeMs = static_cast<float>(syncedDelayMs((*this)[Param::fxDelayDiv], bpm));
    return params;
}
