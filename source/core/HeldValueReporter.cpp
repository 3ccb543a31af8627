/*
 * Parameter callbacks flag each value the parameter could not hold, and a timer pass on the
 * message thread turns the flags into notifications carrying the held value. One counter shows
 * that a state restore is running, which postpones the pass; another shows that one began during
 * it. A parameter whose report crossed a restore is marked and set to its restored value in a
 * later pass.
 */
#include "HeldValueReporter.h"

#include <cmath>

namespace
{
constexpr int reportIntervalMs = 50;
constexpr float heldTolerance = 1.0e-6f;
} // namespace

HeldValueReporter::HeldValueReporter(juce::AudioProcessor& processor)
    : watched(processor.getParameters()), pending(static_cast<size_t>(juce::jmax(0, watched.size()))),
      restoredValues(pending.size()), reassert(pending.size(), false)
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

void HeldValueReporter::restoreStarted() noexcept
{
    restoresStarted.fetch_add(1);
    restoresRunning.fetch_add(1);
}

void HeldValueReporter::restoreFinished() noexcept
{
    // Stored before the running count falls, so a pass that sees no restore running finds these
    // values in place.
    for (size_t i = 0; i < restoredValues.size(); ++i)
        restoredValues[i].store(watched[static_cast<int>(i)]->getValue());
    restoresRunning.fetch_sub(1);
}

// Any thread, the audio thread included: only flags.
void HeldValueReporter::parameterValueChanged(int parameterIndex, float newValue)
{
    auto* parameter = watched[parameterIndex];
    // A toggle sent 0.7 that holds 1.0 is off by 0.3 and gets flagged; a report coming back with
    // the held value is not.
    if (parameter == nullptr || std::abs(parameter->getValue() - newValue) <= heldTolerance)
        return;
    // The parameter's flag goes up before the shared one and the pass clears them in the opposite
    // order, so a change arriving mid-pass is reported now or next time.
    pending[static_cast<size_t>(parameterIndex)].store(true);
    anyPending.store(true);
}

void HeldValueReporter::reportPending()
{
    // Read before the running count, so a restore starting between the two loads still shows as
    // crossed.
    const auto restores = restoresStarted.load();
    if (restoresRunning.load() > 0)
        return;
    const auto crossedRestore = [this, restores] { return restoresStarted.load() != restores; };

    for (size_t i = 0; i < reassert.size(); ++i)
        if (reassert[i] && !crossedRestore())
        {
            reassert[i] = false;
            watched[static_cast<int>(i)]->setValueNotifyingHost(restoredValues[i].load());
        }

    if (!anyPending.exchange(false))
        return;
    for (int i = 0; i < watched.size(); ++i)
    {
        const auto k = static_cast<size_t>(i);
        if (!pending[k].exchange(false))
            continue;
        if (crossedRestore())
        {
            pending[k].store(true);
            anyPending.store(true);
            continue;
        }
        // The listeners are told what the parameter holds without writing it: a write of the value read here
        // would undo any change another thread makes in between.
        watched[i]->sendValueChangedMessageToListeners(watched[i]->getValue());
        if (crossedRestore())
            reassert[k] = true;
    }
}
