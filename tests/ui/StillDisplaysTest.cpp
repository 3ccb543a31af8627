// The editor's moving displays ask for a repaint only when their picture changes: with nothing playing and
// nothing touched, an open editor costs next to nothing; sound, a parameter or a new view redraws them.
#include "PanelTestSupport.h"
#include "support/TestSupport.h"
#include "ui/EqDisplay.h"
#include "ui/LiveSpectra.h"
#include "ui/LevelMeter.h"
#include "ui/SpectrumPanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct StillDisplaysTest : ::testing::Test
{

    void playSine()
    {
        TestSupport::prepare(processor, 48000.0);
        TestSupport::process(processor, TestSupport::makeSine(2, 24000, 1000.0, 48000.0, 0.25f), {512});
    }

    TessarineProcessor processor;
    // The editor these views sit in holds one while open.
    EditorFeed::TapReader editorOpen{processor.editorFeed()};
};

// The two displays of the output spectrum, the EQ display and the visualiser's Spectrum view, on a processor
// of their own: `name` picks the one the test looks at.
struct SpectrumDisplay
{
    explicit SpectrumDisplay(const char* name) : isEq(juce::String(name) == "eq display")
    {
        TestSupport::setParameter(p, "view", 1.0f);
        TestSupport::prepare(p, 48000.0);
        display.setBounds(0, 0, 351, 101);
        panel.setBounds(0, 0, 711, 174);
    }
    void tick()
    {
        spectra.nextFrame();
        isEq ? display.timerCallback() : panel.timerCallback();
    }
    int repaints() const { return isEq ? display.getRepaintRequests() : panel.getRepaintRequests(); }
    juce::RectangleList<int> area() const
    {
        return isEq ? display.getLastRepaintArea() : panel.getLastRepaintArea();
    }
    juce::Component& component() { return isEq ? static_cast<juce::Component&>(display) : panel; }

    const bool isEq;
    TessarineProcessor p;
    const EditorFeed::TapReader editorOpen{p.editorFeed()};
    LiveSpectra spectra{p};
    EqDisplay display{p, spectra};
    SpectrumPanel panel{p, spectra};
};

struct DisplayCase
{
    const char* name;
    float view;           // for the visualiser; ignored by the EQ display
    int ticksToSettle;    // silent ticks after which the picture no longer changes (levels ease to rest)
    const char* changeId; // a parameter whose change must redraw
    float changeTo;
};

const DisplayCase displayCases[] = {
    {"eq display", 0.0f, 100, "fx_eq2_gain", 6.0f},
    {"eq curve view", 0.0f, 1, "mask_mode", 1.0f},
    {"spectrum view", 1.0f, 100, "view", 0.0f},
    // A silent spectrogram has to scroll its last changing column out first.
    {"spectrogram view", 2.0f, 100 + SpectrumPanel::spectrogramWidth, "view", 1.0f},
};

TEST_F(StillDisplaysTest, SilenceCostsNoRepaintsAndSoundOrAParameterRedraws)
{
    for (const auto& c : displayCases)
    {
        SCOPED_TRACE(c.name);
        TessarineProcessor p;
        const EditorFeed::TapReader editorOpenOnP(p.editorFeed());
        TestSupport::setParameter(p, "view", c.view);
        // A grey picture, so the mask mode changes the curve.
        ASSERT_EQ(p.loadPicture(TestSupport::makePicture(160, 120,
                                                         [](juce::Graphics& g)
                                                         { g.fillAll(juce::Colour(0xff606060u)); }),
                                "grey.png"),
                  "");
        ASSERT_TRUE(p.waitForMask(5000));
        LiveSpectra spectra(p);
        std::unique_ptr<juce::Component> component;
        std::function<void()> tick;
        std::function<int()> repaints;
        std::function<juce::RectangleList<int>()> lastArea;
        if (juce::String(c.name) == "eq display")
        {
            auto* display = new EqDisplay(p, spectra);
            component.reset(display);
            tick = [display, &spectra]
            {
                spectra.nextFrame();
                display->timerCallback();
            };
            repaints = [display] { return display->getRepaintRequests(); };
            lastArea = [display] { return display->getLastRepaintArea(); };
        }
        else
        {
            auto* panel = new SpectrumPanel(p, spectra);
            component.reset(panel);
            tick = [panel, &spectra]
            {
                spectra.nextFrame();
                panel->timerCallback();
            };
            repaints = [panel] { return panel->getRepaintRequests(); };
            lastArea = [panel] { return panel->getLastRepaintArea(); };
        }
        component->setBounds(0, 0, 400, 160);

        tick();
        EXPECT_EQ(repaints(), 1) << "the first tick draws";
        for (int i = 0; i < c.ticksToSettle; ++i)
            tick();
        auto before = repaints();
        for (int i = 0; i < 20; ++i)
            tick();
        EXPECT_EQ(repaints(), before) << "silence keeps asking for repaints";

        TestSupport::setParameter(p, c.changeId, c.changeTo);
        tick();
        EXPECT_EQ(repaints(), before + 1) << c.changeId << " changed without a redraw";
        // A node or the view changes everything drawn, not a strip of it.
        if (juce::String(c.changeId) != "mask_mode")
        {
            EXPECT_TRUE(lastArea().containsRectangle(component->getLocalBounds()));
        }

        if (juce::String(c.changeId) != "view")
        {
            TestSupport::setParameter(p, "view", c.view);
            before = repaints();
            TestSupport::prepare(p, 48000.0);
            TestSupport::process(p, TestSupport::makeSine(2, 24000, 1000.0, 48000.0, 0.25f), {512});
            tick();
            // The EQ curve view shows the mask, not the sound.
            if (juce::String(c.name) != "eq curve view")
            {
                EXPECT_EQ(repaints(), before + 1) << "sound without a redraw";
            }
        }
        component.reset();
    }
}

// A steady tone's spectrum still wavers a little from frame to frame (each frame catches the tone at another
// phase); where that moves no level by half a pixel, the spectrum displays stop redrawing.
TEST_F(StillDisplaysTest, ASteadyToneSettlesTheSpectrumDisplays)
{
    for (const auto* name : {"eq display", "spectrum view"})
    {
        SCOPED_TRACE(name);
        SpectrumDisplay d(name);

        // A frame of a continuous 1 kHz tone per tick, as the editor's timer sees it at 48 kHz.
        constexpr int frame = 1600;
        constexpr int frames = 90;
        const auto tone = TestSupport::makeSine(2, frame * frames, 1000.0, 48000.0, 0.25f);
        int settled = 0;
        for (int i = 0; i < frames; ++i)
        {
            TestSupport::Signal block(2);
            for (size_t c = 0; c < 2; ++c)
                block[c].assign(tone[c].begin() + i * frame, tone[c].begin() + (i + 1) * frame);
            TestSupport::process(d.p, block, {400});
            d.tick();
            if (i == frames - 31)
                settled = d.repaints();
        }
        EXPECT_GT(settled, 1) << "the tone never reached the display";
        EXPECT_LE(d.repaints() - settled, 1) << "a steady tone keeps redrawing";
    }
}

// A spectrum that moves repaints where it moved, and that repaint alone leaves the picture a full one draws.
TEST_F(StillDisplaysTest, ChangingSpectraRepaintOnlyWhereTheyMoved)
{
    for (const auto* name : {"eq display", "spectrum view"})
    {
        SCOPED_TRACE(name);
        SpectrumDisplay d(name);
        TestSupport::process(d.p, TestSupport::makeSine(2, 8192, 1000.0, 48000.0, 0.25f), {512});
        for (int i = 0; i < 5; ++i)
            d.tick();
        struct Case
        {
            const char* name;
            TestSupport::Signal sound;
        };
        // Noise moves the lowest and highest bands too, whose fill reaches the plot's corners.
        for (const auto& c : {Case{"quieter", TestSupport::makeSine(2, 4096, 1000.0, 48000.0, 0.1f)},
                              Case{"higher", TestSupport::makeSine(2, 4096, 1500.0, 48000.0, 0.25f)},
                              Case{"noise", TestSupport::makeNoise(2, 4096, 0.5f, 7)},
                              Case{"silence", TestSupport::makeSine(2, 4096, 1000.0, 48000.0, 0.0f)}})
        {
            SCOPED_TRACE(c.name);
            auto& component = d.component();
            const auto before = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
            TestSupport::process(d.p, c.sound, {512});
            const auto requests = d.repaints();
            for (int frame = 0; frame < LiveSpectra::framesPerAnalysis; ++frame) // one of them analyses
                d.tick();
            ASSERT_EQ(d.repaints(), requests + 1);
            EXPECT_LT(d.area().getBounds().getHeight(), component.getHeight()) << "the whole display";
            EXPECT_EQ(PanelTestSupport::pixelsAPartialRepaintGetsWrong(component, before, d.area()), 0);
        }
    }
}

TEST_F(StillDisplaysTest, ASpectrogramOfSoundKeepsScrolling)
{
    TestSupport::setParameter(processor, "view", 2.0f);
    LiveSpectra spectra(processor);
    SpectrumPanel panel(processor, spectra);
    panel.setBounds(0, 0, 711, 174);
    playSine();
    const auto before = panel.getRepaintRequests();
    // The tap holds the same sound for every tick: the columns are alike, but the picture has not filled yet.
    for (int i = 0; i < 100; ++i)
    {
        spectra.nextFrame();
        panel.timerCallback();
    }
    EXPECT_EQ(panel.getRepaintRequests(), before + 100);
}

TEST_F(StillDisplaysTest, AMeterOnItsFloorStaysStillAndMovesWithSound)
{
    LevelMeter meter;
    meter.setBounds(0, 0, 194, 30);
    meter.pushPeaks(0.0f, 0.0f);
    const auto still = meter.getRepaintRequests();
    for (int i = 0; i < 10; ++i)
        meter.pushPeaks(0.0f, 0.0f);
    EXPECT_EQ(meter.getRepaintRequests(), still);

    meter.pushPeaks(0.5f, 0.0f);
    EXPECT_EQ(meter.getRepaintRequests(), still + 1);
    // Falling back to the floor takes a few redraws, then none.
    for (int i = 0; i < 200; ++i)
        meter.pushPeaks(0.0f, 0.0f);
    const auto settled = meter.getRepaintRequests();
    EXPECT_GT(settled, still + 10);
    meter.pushPeaks(0.0f, 0.0f);
    EXPECT_EQ(meter.getRepaintRequests(), settled);

    // A steady tone: each tick's peak catches the wave a little off its crest.
    for (int i = 0; i < 100; ++i)
        meter.pushPeaks(0.5f * (1.0f - 0.002f * static_cast<float>(i % 3)), 0.25f);
    const auto steady = meter.getRepaintRequests();
    EXPECT_GT(steady, settled);
    for (int i = 0; i < 30; ++i)
        meter.pushPeaks(0.5f * (1.0f - 0.002f * static_cast<float>(i % 3)), 0.25f);
    EXPECT_EQ(meter.getRepaintRequests(), steady) << "a steady tone keeps redrawing";
    meter.pushPeaks(0.7f, 0.25f);
    EXPECT_EQ(meter.getRepaintRequests(), steady + 1) << "a louder peak did not show";
}
} // namespace
