#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace UiTestSupport
{
// A mouse event at a position in the component's own coordinates.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position, int clicks = 1,
                                juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks,
                            false);
}

// Records host gestures and value changes per parameter index, and whether a change came inside a gesture.
struct GestureCounter : juce::AudioProcessorListener
{
    std::map<int, int> begins;
    std::map<int, int> ends;
    std::map<int, int> changes;
    std::map<int, int> changesOutsideGesture;
    std::map<int, int> open;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
        if (open[index] == 0)
            ++changesOutsideGesture[index];
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        --open[index];
    }
};

// A mouse event with the left button down, at a position in the component's own coordinates.
inline juce::MouseEvent pressAt(juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, now, position, now, clicks, false);
}

// Counts the change gestures and value changes a host would see, per parameter index.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins[index];
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ++ends[index]; }

    int total(const std::map<int, int>& counts) const
    {
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    std::map<int, int> changes;
    std::map<int, int> begins;
    std::map<int, int> ends;

private:
    juce::AudioProcessor& processor;
};

inline int parameterIndex(juce::AudioProcessor& processor, const juce::String& id)
{
    const auto& all = processor.getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(all[i]); ranged->getParameterID() == id)
            return i;
    return -1;
}

// A look and feel installed on a component for the life of a test.
template <typename LookAndFeel> class ScopedLookAndFeel
{
public:
    explicit ScopedLookAndFeel(juce::Component& c) : component(c) { component.setLookAndFeel(&lookAndFeel); }
    ~ScopedLookAndFeel() { component.setLookAndFeel(nullptr); }

private:
    juce::Component& component;
    LookAndFeel lookAndFeel;
};
} // namespace UiTestSupport
