#pragma once

#include "support/TestSupport.h"
#include "UiTestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/EqDisplay.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace EqDisplayTestSupport
{
using UiTestSupport::GestureCounter;
using UiTestSupport::pressAt;

inline juce::MouseWheelDetails wheelOf(float deltaX, float deltaY, bool reversed)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

inline int colourDistance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}
} // namespace EqDisplayTestSupport

// The display as the EQ panel of the editor's side column holds it.
class EqDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = std::make_unique<EqDisplay>(processor, spectra);
        display->setLookAndFeel(&lookAndFeel);
        // The display's size inside the EQ panel of the editor's side column.
        display->setBounds(0, 0, 351, 101);
    }

    void TearDown() override
    {
        display->setLookAndFeel(nullptr);
        display.reset();
    }

    void set(const juce::String& id, float value) { TestSupport::setParameter(processor, id, value); }
    float get(const juce::String& id) { return TestSupport::getParameter(processor, id); }

    // Mouse position for a fraction of the plot's width and height.
    juce::Point<float> plotPoint(float fx, float fy) const
    {
        const auto plot = display->getPlotArea();
        return {plot.getX() + fx * plot.getWidth(), plot.getY() + fy * plot.getHeight()};
    }

    // One frame of the editor's clock, as far as the display sees it.
    void frame()
    {
        spectra.nextFrame();
        display->timerCallback();
    }

    void press(juce::Point<float> p) { display->mouseDown(UiTestSupport::pressAt(*display, p)); }
    void drag(juce::Point<float> p) { display->mouseDrag(UiTestSupport::pressAt(*display, p)); }
    void release(juce::Point<float> p) { display->mouseUp(UiTestSupport::pressAt(*display, p)); }

    TessarineProcessor processor;
    // The editor these views sit in holds one while open.
    EditorFeed::TapReader editorOpen{processor.editorFeed()};
    DarkLookAndFeel lookAndFeel;
    LiveSpectra spectra{processor};
    std::unique_ptr<EqDisplay> display;
};
