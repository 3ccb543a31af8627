#pragma once

#include "support/TestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LiveSpectra.h"
#include "ui/SpectrumPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>

// The visualiser panel on a live processor, and the colours its tests look for.
namespace SpectrumPanelTestSupport
{
inline bool isOrange(juce::Colour c)
{
    return c.getRed() > 120 && c.getRed() > c.getBlue() + 60;
}

class SpectrumPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<SpectrumPanel>(processor, spectra);
        panel->setLookAndFeel(&lookAndFeel);
        panel->setBounds(0, 0, 711, 174); // its place in the editor: plot (36, 40, 663, 108)
    }

    void TearDown() override
    {
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    void set(const juce::String& id, float value) { TestSupport::setParameter(processor, id, value); }

    void loadPicture(const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE(processor.loadPicture(bytes, "picture.png").isEmpty());
        ASSERT_TRUE(processor.waitForMask(5000));
    }

    void loadPlainPicture(juce::Colour colour)
    {
        loadPicture(TestSupport::makePicture(160, 120, [colour](juce::Graphics& g) { g.fillAll(colour); }));
    }

    juce::Image render() { return panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f); }

    // One frame of the editor's clock, as far as the panel sees it.
    void frame()
    {
        spectra.nextFrame();
        panel->timerCallback();
    }

    void playSine(double frequency)
    {
        TestSupport::prepare(processor, 48000.0);
        TestSupport::process(processor, TestSupport::makeSine(2, 24000, frequency, 48000.0, 0.25f), {512});
    }

    // The row that a flat curve at this level fully covers inside the plot.
    int rowFor(float levelDb) const
    {
        const auto plot = panel->getPlotArea();
        return std::min(static_cast<int>(panel->yForCurveLevel(levelDb)),
                        static_cast<int>(plot.getBottom()) - 1);
    }

    TessarineProcessor processor;
    // The editor these views sit in holds one while open.
    EditorFeed::TapReader editorOpen{processor.editorFeed()};
    DarkLookAndFeel lookAndFeel;
    LiveSpectra spectra{processor};
    std::unique_ptr<SpectrumPanel> panel;
};
} // namespace SpectrumPanelTestSupport
