/*
 * Fills every value from the table's defaults, then builds fresh picture or post-chain settings on
 * request by running the table's write functions over the current values.
 */
#include "ParameterValues.h"

ParameterValues::ParameterValues() noexcept
{
    for (const auto& declaration : ParameterDeclarations::table)
        set(declaration.index, declaration.defaultValue);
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
    // Must follow the loop: it overwrites the delayTimeMs that the fx_delay_time row's own write
    // has just put there.
    if (isOn(Param::fxDelaySync))
        params.delayTimeMs = static_cast<float>(syncedDelayMs((*this)[Param::fxDelayDiv], bpm));
    return params;
}
