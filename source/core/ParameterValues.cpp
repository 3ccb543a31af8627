#include "ParameterValues.h"

ParameterValues::ParameterValues(juce::AudioProcessorValueTreeState& state)
{
    for (const auto& declaration : ParameterDeclarations::table)
        raw[static_cast<size_t>(declaration.index)] = state.getRawParameterValue(declaration.id);
}

ImageEngine::Settings ParameterValues::imageSettings() const noexcept
{
    ImageEngine::Settings settings;
    for (const auto& declaration : ParameterDeclarations::table)
        if (declaration.toImage != nullptr)
            declaration.toImage(settings, (*this)[declaration.index]);
    return settings;
}

PostChainParams ParameterValues::postChain(double bpm) const noexcept
{
    PostChainParams params;
    for (const auto& declaration : ParameterDeclarations::table)
        if (declaration.toPostChain != nullptr)
            declaration.toPostChain(params, (*this)[declaration.index]);
    if (isOn(Param::fxDelaySync))
        params.delayTimeMs = static_cast<float>(syncedDelayMs((*this)[Param::fxDelayDiv], bpm));
    return params;
}
