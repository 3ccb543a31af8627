/*
 * Draws test pictures in code, counts pixel differences between renders, and supplies a fixture
 * that runs a real panel on a real processor. SetUp attaches the panel to the processor and waits
 * for the first mask. A test then changes something, calls settle() to wait for the new mask and
 * run the panel's timer callback, and reads the panel or takes a snapshot. TearDown destroys the
 * panel while the processor is still alive.
 */
#pragma once

#include "PanelTestSupport.h"

#include "core/TessarineProcessor.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/ImagePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

// What the image panel's tests share.
namespace ImagePanelTestSupport
{
// Pictures that text drawn on the preview must read over: white, black, noise and one-cell stripes.
inline std::vector<std::pair<const char*, juce::MemoryBlock>> trickyPictures()
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    const auto plain = [](juce::Colour colour)
    { return TestSupport::makePicture(160, 120, [colour](juce::Graphics& g) { g.fillAll(colour); }); };
    return {{"white", plain(juce::Colours::white)},
            {"black", plain(juce::Colours::black)},
            {"noise", TestSupport::makePicture(160, 120,
                                               [&random](juce::Graphics& g)
                                               {
                                                   for (int y = 0; y < 120; ++y)
                                                       for (int x = 0; x < 160; ++x)
                                                       {
                                                           // The OR sets the top eight bits, which hold alpha
                                                           // in a juce::Colour, so each pixel is opaque:
                                                           // 0x00123456 becomes 0xff123456.
                                                           g.setColour(juce::Colour(static_cast<juce::uint32>(
                                                               random() | 0xff000000u)));
                                                           g.fillRect(x, y, 1, 1);
                                                       }
                                               })},
            {"stripes", TestSupport::makePicture(160, 120,
                                                 [](juce::Graphics& g)
                                                 {
                                                     g.fillAll(juce::Colours::white);
                                                     g.setColour(juce::Colours::black);
                                                     for (int x = 0; x < 160; x += 2)
                                                         g.fillRect(x, 0, 1, 120);
                                                 })}};
}

// How many pixels within reach of a point differ between the first render and any of the others.
inline int differingAround(const std::vector<juce::Image>& renders, int x, int y, int reach)
{
    // Each differing render counts separately: with reach 1 and three renders, nine points are
    // compared twice, so the result can reach 18. With fewer than two renders it is 0.
    int differing = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            for (size_t i = 1; i < renders.size(); ++i)
                differing += renders[i].getPixelAt(x + dx, y + dy) != renders[0].getPixelAt(x + dx, y + dy);
    return differing;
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
                // Each block moves 10 right and 7 down, so the last one, i = 15, spans 150 to 160
                // across and 105 to 115 down, still inside the picture.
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
        // JUCE expects no component to be using a LookAndFeel when it is destroyed, so the link is
        // cut first.
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    void settle()
    {
        ASSERT_TRUE(processor.waitForMask(5000));
        // Called directly so that the test need not wait for the timer to fire, and only after the
        // mask is ready.
        panel->timerCallback();
    }

    juce::Image snapshot() { return panel->createComponentSnapshot(panel->getLocalBounds()); }

    TessarineProcessor processor;
    DarkLookAndFeel lookAndFeel;
    std::unique_ptr<ImagePanel> panel;
    PanelTestSupport::TempFolder files;
    int browseCalls = 0;
};
