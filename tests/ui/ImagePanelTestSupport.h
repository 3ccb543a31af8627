#pragma once

#include "PanelTestSupport.h"

#include "core/TessarineProcessor.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/ImagePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// What the image panel's tests share.
namespace ImagePanelTestSupport
{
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

// Colour blocks and gradients, so neighbouring cells differ.
inline juce::MemoryBlock colourfulPicture(bool jpeg = false)
{
    return TestSupport::makePicture(
        160, 120,
        [](juce::Graphics& g)
        {
            g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue,
                                                   160.0f, 120.0f, false));
            g.fillRect(0, 0, 160, 60);
            g.setGradientFill(juce::ColourGradient(juce::Colours::yellow, 0.0f, 60.0f, juce::Colours::teal,
                                                   0.0f, 120.0f, false));
            g.fillRect(0, 60, 160, 60);
            for (int i = 0; i < 16; ++i)
            {
                g.setColour(juce::Colour::fromHSV(static_cast<float>(i) / 16.0f, 0.8f, 0.9f, 1.0f));
                g.fillRect(i * 10, (i * 7) % 110, 10, 10);
            }
        },
        jpeg);
}
} // namespace ImagePanelTestSupport

class ImagePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<ImagePanel>(processor);
        panel->setLookAndFeel(&lookAndFeel);
        panel->setBounds(0, 0, 664, 582);
        panel->onBrowse = [this] { ++browseCalls; };
        // Start from a settled state: the constructor's first rebuild is published.
        ASSERT_TRUE(processor.waitForMask(5000));
    }

    void TearDown() override
    {
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    void settle()
    {
        ASSERT_TRUE(processor.waitForMask(5000));
        panel->timerCallback();
    }

    juce::Image snapshot() { return panel->createComponentSnapshot(panel->getLocalBounds()); }

    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    std::unique_ptr<ImagePanel> panel;
    PanelTestSupport::TempFolder files;
    int browseCalls = 0;
};
