#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// A host can set a parameter to a number it cannot hold: a toggle, choice or whole-number parameter between
// two steps, or a normalised value finer than the range resolves. The parameter holds the nearest value it
// can, but the host keeps showing, and comparing against, the number it sent. This tells the host, from the
// message thread, what such a parameter really holds.
class HeldValueReporter final : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    explicit HeldValueReporter(juce::AudioProcessor& processor);
    ~HeldValueReporter() override;

    // A state restore brackets its parameter changes with these, on whatever thread it runs. Reports wait
    // while it runs. A report already on its way to the host when it began can reach the host after the
    // restored values and be echoed back into the plug-in, so its parameter is set once more to the value the
    // restore left it at.
    void restoreStarted() noexcept;
    void restoreFinished() noexcept;

    // Message thread; the timer calls it too.
    void reportPending();

private:
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int, bool) override {}
    void timerCallback() override { reportPending(); }

    juce::Array<juce::AudioProcessorParameter*> watched;
    std::vector<std::atomic<bool>> pending;
    std::atomic<bool> anyPending{false};

    std::atomic<int> restoresRunning{0};
    std::atomic<unsigned> restoresStarted{0};
    std::vector<std::atomic<float>> restoredValues; // as the last restore left them
    std::vector<bool> reassert;                     // message thread only

    JUCE_DECLARE_NON_COPYABLE(HeldValueReporter)
};
