#pragma once

#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

// Helpers shared by the editor panel tests.
namespace PanelTestSupport
{
// A fresh folder under the temporary directory, removed afterwards.
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("tessarine-panel-test", "", false);

    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File writeText(const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithText(text);
        return file;
    }
};

// WCAG contrast ratio of two colours, 1 to 21.
inline double contrast(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c)
    {
        const auto linear = [](juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const auto la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Largest difference of the four channels.
inline int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
}

inline int countPixels(const juce::Image& image, juce::Rectangle<int> area,
                       const std::function<bool(juce::Colour)>& predicate)
{
    area = area.getIntersection(image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += predicate(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}

// Pixels where two pictures of the same size differ by more than rounding.
inline int countDifferingPixels(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += channelDistance(a.getPixelAt(x, y), b.getPixelAt(x, y)) > 3 ? 1 : 0;
    return n;
}

// Pixels wrong after a repaint of only `area` over the picture the component showed before, as the window
// does it (cleared, then painted under that clip), against a repaint of all of it.
inline int pixelsAPartialRepaintGetsWrong(juce::Component& component, juce::Image before,
                                          const juce::RectangleList<int>& area)
{
    for (const auto& r : area)
        before.clear(r);
    {
        juce::Graphics g(before);
        g.reduceClipRegion(area);
        component.paintEntireComponent(g, false);
    }
    return countDifferingPixels(before,
                                component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f));
}

// A mouse-up on the component at pos, as JUCE would deliver it.
inline juce::MouseEvent mouseUpAt(juce::Component& component, juce::Point<float> pos, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, pos, now, 1, dragged);
}

// What a mouse click does to a toggle (Button::internalClickCallback): flip the state with notification.
inline void clickToggle(juce::Button& button)
{
    button.setToggleState(!button.getToggleState(), juce::sendNotification);
}

// Records the host gestures a processor reports.
struct GestureRecorder : juce::AudioProcessorListener
{
    explicit GestureRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~GestureRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.insert(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins;
        begun.insert(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }

    juce::AudioProcessor& processor;
    int begins = 0;
    int ends = 0;
    std::set<int> begun;
    std::set<int> changed;
};

inline juce::RangedAudioParameter& rangedParameter(juce::AudioProcessorValueTreeState& state,
                                                   const juce::String& id)
{
    auto* parameter = state.getParameter(id);
    if (parameter == nullptr)
        throw std::runtime_error("no parameter " + id.toStdString());
    return *parameter;
}

// The parameter's value in real units at a normalised position.
inline float plainAt(juce::AudioProcessorValueTreeState& state, const juce::String& id, float normalised)
{
    auto& parameter = rangedParameter(state, id);
    return parameter.convertFrom0to1(parameter.convertTo0to1(parameter.convertFrom0to1(normalised)));
}
} // namespace PanelTestSupport
