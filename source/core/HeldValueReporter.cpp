#include "HeldValueReporter.h"

#include <cmath>

namespace
{
constexpr int reportIntervalMs = 50;
constexpr float heldTolerance = 1.0e-6f;
} // namespace

HeldValueReporter::HeldValueReporter(juce::AudioProcessor& processor)
    : watched(processor.getParameters()), pending(static_cast<size_t>(juce::jmax(0, watched.size())))
{
    for (auto* parameter : watched)
        parameter->addListener(this);
    startTimer(reportIntervalMs);
}

HeldValueReporter::~HeldValueReporter()
{
    stopTimer();
    for (auto* parameter : watched)
        parameter->removeListener(this);
}

// Any thread, the audio thread included: only flags.
void HeldValueReporter::parameterValueChanged(int parameterIndex, float newValue)
{
    auto* parameter = watched[parameterIndex];
    if (parameter == nullptr || std::abs(parameter->getValue() - newValue) <= heldTolerance)
        return;
    pending[static_cast<size_t>(parameterIndex)].store(true);
    anyPending.store(true);
}

void HeldValueReporter::reportPending()
{
    if (!anyPending.exchange(false))
        return;
    for (int i = 0; i < watched.size(); ++i)
        if (pending[static_cast<size_t>(i)].exchange(false))
            watched[i]->setValueNotifyingHost(watched[i]->getValue());
}
