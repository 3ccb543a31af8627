// The visualiser: the mask's gain curves against the numbers, the spectra and the scrolling spectrogram.
#include "PanelTestSupport.h"
#include "support/TestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/Palette.h"
#include "ui/SpectrumPanel.h"
#include "dsp/MaskFilter.h"
#include "dsp/MaskGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Neighbouring bands are a factor of 1000^(1/159) apart, about 4.4 percent, so the checks on the
// loudest band allow one band either way.
constexpr int bandOf1kHz = 90; // 20 * 1000^(90/159) = 997.6 Hz

// Finds the left channel's curve. The limit on red keeps out white and light grey, which are also
// high in blue and green.
bool isCyan(juce::Colour c)
{
    return c.getBlue() > 150 && c.getGreen() > 150 && c.getRed() < 120;
}

// Finds the right channel's curve. It needs red above 120 where isCyan needs it below, so no pixel
// can pass as both.
bool isOrange(juce::Colour c)
{
    return c.getRed() > 120 && c.getRed() > c.getBlue() + 60;
}

// An unweighted sum from 0 to 765, good for ranking the colour map's pixels: its six stops sum to
// 58, 180, 288, 360, 427 and 671, rising with the level.
int brightness(juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Holds a processor, the spectra that read it and the panel that shows both, without an editor
// window. GoogleTest builds a new fixture for each test, so parameters, pictures and the
// spectrogram's column start afresh. Tests change the processor, call frame() where the panel has
// to tick, then ask the panel for numbers or render it.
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
        // The panel lets go of the look and feel before either is destroyed; JUCE expects no
        // component to be using a LookAndFeel when it is deleted.
        panel->setLookAndFeel(nullptr);
        panel.reset();
    }

    // Takes the parameter's own value, not a proportion from 0 to 1: view 2 selects the
    // spectrogram.
    void set(const juce::String& id, float value) { TestSupport::setParameter(processor, id, value); }

    void loadPicture(const juce::MemoryBlock& bytes)
    {
        // loadPicture hands back a message, and an empty one means success. The ASSERT macros need
        // a function that returns void, as this one does.
        ASSERT_TRUE(processor.loadPicture(bytes, "picture.png").isEmpty());
        // The mask is not ready when loadPicture returns, so tests that read or draw it have to
        // wait here.
        ASSERT_TRUE(processor.waitForMask(5000));
    }

    void loadPlainPicture(juce::Colour colour)
    {
        // 160 by 120 gives one pixel for each mask column and row, so a shape drawn in a test
        // picture maps directly to mask cells.
        loadPicture(TestSupport::makePicture(160, 120, [colour](juce::Graphics& g) { g.fillAll(colour); }));
    }

    // At scale 1 a pixel of the image has the same coordinates as the point in the panel, so
    // getPlotArea() and the yFor and xFor methods can be used on it as they are.
    juce::Image render() { return panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f); }

    // One frame of the editor's clock, as far as the panel sees it.
    void frame()
    {
        // The spectra step first, so that the panel's tick works on this frame's data. In the
        // other order one call to frame() would not be enough to bring newly played sound to the
        // panel.
        spectra.nextFrame();
        panel->timerCallback();
    }

    void playSine(double frequency)
    {
        TestSupport::prepare(processor, 48000.0);
        // Half a second of sound, 24000 samples at 48 kHz, on two channels. An amplitude of 0.25
        // is about -12 dB, well above the -60 dB that the band checks ask for.
        TestSupport::process(processor, TestSupport::makeSine(2, 24000, frequency, 48000.0, 0.25f), {512});
    }

    // The row that a flat curve at this level fully covers inside the plot.
    int rowFor(float levelDb) const
    {
        const auto plot = panel->getPlotArea();
        // The y of the lowest level can fall on the plot's bottom edge, which is already one row
        // too far: with a bottom of 148 the last row inside is 147.
        return std::min(static_cast<int>(panel->yForCurveLevel(levelDb)),
                        static_cast<int>(plot.getBottom()) - 1);
    }

    // Declared first and so destroyed last, because the members below are built on it. Keep this
    // order when adding members.
    TessarineProcessor processor;
    // The editor these views sit in holds one while open.
    EditorFeed::TapReader editorOpen{processor.editorFeed()};
    DarkLookAndFeel lookAndFeel;
    LiveSpectra spectra{processor};
    // A pointer, so that SetUp can build the panel after the other members and TearDown can
    // destroy it before them.
    std::unique_ptr<SpectrumPanel> panel;
};

TEST_F(SpectrumPanelTest, LayoutPlacesPillsAndPlot)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> plot;
    };
    // Each plot is the panel less 36 + 12 pixels across and 40 + 26 down, never below 0: 400x300
    // gives 352 by 234, and 20x20 gives an empty plot that still starts at (36, 40).
    const Case cases[] = {
        {711, 174, {36, 40, 663, 108}},
        {400, 300, {36, 40, 352, 234}},
        {100, 60, {36, 40, 52, 0}},
        {20, 20, {36, 40, 0, 0}},
    };
    const auto row = panel->getViewPills().rowWidth();
    for (const auto& c : cases)
    {
        panel->setBounds(0, 0, c.width, c.height);
        // The pills end at the right margin; a panel too narrow for them gives them what it has.
        const auto width = std::min(row, std::max(0, c.width - 24));
        // The row keeps its right end 12 pixels from the edge and gives up width on the left. At
        // width 100 it may take at most 100 - 24 = 76 pixels.
        EXPECT_EQ(panel->getViewPills().getBounds(), juce::Rectangle<int>(c.width - 12 - width, 8, width, 24))
            << c.width << "x" << c.height;
        EXPECT_EQ(panel->getPlotArea(), c.plot) << c.width << "x" << c.height;
    }

    const auto& pills = panel->getViewPills().getPills();
    ASSERT_EQ(pills.size(), 3);
    EXPECT_EQ(pills[0]->getButtonText(), "EQ Curve");
    EXPECT_EQ(pills[1]->getButtonText(), "Spectrum");
    EXPECT_EQ(pills[2]->getButtonText(), "Spectrogram");
    EXPECT_EQ(pills[0]->getHeight(), 22);
}

TEST_F(SpectrumPanelTest, ColourMapRunsThroughTheSixInfernoStops)
{
    struct Case
    {
        float level;
        juce::uint32 argb;
    };
    // Stops lie every 16.8 dB, a fifth of the 84 dB range. Levels beyond either end, here -200 and
    // 12, must be clamped and not extrapolated.
    const Case cases[] = {
        {-84.0f, 0xff0d111cu}, {-200.0f, 0xff0d111cu}, {-67.2f, 0xff420a68u}, {-50.4f, 0xff932667u},
        {-33.6f, 0xffdd513au}, {-16.8f, 0xfffca50au},  {0.0f, 0xfffcffa4u},   {12.0f, 0xfffcffa4u},
    };
    for (const auto& c : cases)
    {
        const auto colour = SpectrumPanel::spectrogramColour(c.level);
        const juce::Colour expected(c.argb);
        EXPECT_EQ(colour.getAlpha(), 255) << c.level;
        EXPECT_NEAR(colour.getRed(), expected.getRed(), 1) << c.level;
        EXPECT_NEAR(colour.getGreen(), expected.getGreen(), 1) << c.level;
        EXPECT_NEAR(colour.getBlue(), expected.getBlue(), 1) << c.level;
    }

    // Halfway between stops 2 and 3.
    const auto middle = SpectrumPanel::spectrogramColour(-42.0f);
    // A point between two stops tests the blending, which the table above, made of stops and
    // clamped levels, cannot. Green should be near (38 + 81) / 2 = 59 and blue near (103 + 58) / 2
    // = 80.
    EXPECT_NEAR(middle.getRed(), (0x93 + 0xdd) / 2, 2);
    EXPECT_NEAR(middle.getGreen(), (0x26 + 0x51) / 2, 2);
    EXPECT_NEAR(middle.getBlue(), (0x67 + 0x3a) / 2, 2);
}

TEST_F(SpectrumPanelTest, ViewPillsSitAgainstTheRightEdgeInOneRow)
{
    const auto& pills = panel->getViewPills().getPills();
    ASSERT_EQ(pills.size(), 3);
    // Pill bounds are in the row's coordinates; adding the row's position turns them into the
    // panel's.
    const auto last = pills.getLast()->getBounds() + panel->getViewPills().getPosition();
    EXPECT_EQ(last.getRight(), panel->getWidth() - 12);
    // Measured inside the row, so 0 for each pill means that none has moved to a second line.
    for (const auto* pill : pills)
        EXPECT_EQ(pill->getY(), 0);
}

TEST_F(SpectrumPanelTest, SilenceInTheSpectrogramIsThePlotsOwnFloor)
{
    // An exact match, with no tolerance: even a shade of difference would show as an edge between
    // silent columns and the still transparent part of the picture.
    EXPECT_EQ(SpectrumPanel::spectrogramColour(SpectrumAnalyser::floorDb), Palette::background);
}

TEST_F(SpectrumPanelTest, SpectrogramLabelsAreSpacedAndClearOfThePlot)
{
    for (const auto height : {120, 190, 400})
    {
        panel->setBounds(0, 0, 700, height);
        const auto plot = panel->getPlotArea();
        const auto labels = panel->sideFrequencyLabels();
        // With no labels the loop below would check nothing and pass.
        ASSERT_FALSE(labels.empty()) << height;
        for (size_t i = 0; i < labels.size(); ++i)
        {
            EXPECT_LE(labels[i].area.getRight() + 6.0f, plot.getX()) << labels[i].text;
            if (i > 0)
            {
                // Labels are listed from the bottom of the plot upwards, so each must end at least
                // 3 pixels above the top of the one before it.
                EXPECT_GE(labels[i - 1].area.getY() - labels[i].area.getBottom(), 3.0f) << labels[i].text;
            }
        }
    }
}

TEST_F(SpectrumPanelTest, TheSpectrumViewHasALevelScale)
{
    TestSupport::setParameter(processor, "view", 1.0f);
    frame();
    // Scale 2 gives the small digits more pixels to count, and is why the label box below is
    // multiplied by 2.
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 2.0f);
    const auto plot = panel->getPlotArea();
    for (const auto level : {0.0f, -24.0f, -48.0f, -72.0f})
    {
        const auto y = panel->yForSpectrumLevel(level);
        // With the plot at x = 36 the box covers x from 8 to 32 in the panel and 16 to 64 in the
        // image.
        const auto label = juce::Rectangle<float>(plot.getX() - 28.0f, y - 6.0f, 24.0f, 12.0f) * 2.0f;
        int lit = 0;
        for (int py = static_cast<int>(label.getY()); py < static_cast<int>(label.getBottom()); ++py)
            for (int px = static_cast<int>(label.getX()); px < static_cast<int>(label.getRight()); ++px)
                lit += image.getPixelAt(px, py).getBrightness() > 0.35f ? 1 : 0;
        EXPECT_GT(lit, 6) << "no label at " << level << " dB";
    }
}

TEST_F(SpectrumPanelTest, CurveReadsTheMaskBilinearlyOnTheThirtyHertzToEighteenKilohertzAxis)
{
    ImageEngine::Mask mask;
    mask.columns = 160;
    mask.rows = 120;
    mask.left.resize(160 * 120);
    mask.right.resize(160 * 120);
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
        {
            // Cells are stored column by column, so the index is column * 120 + row. The left
            // channel varies only with the row and the right only with the column, which lets each
            // test one direction of the interpolation alone.
            mask.left[static_cast<size_t>(c * 120 + r)] =
                static_cast<float>(r) / 119.0f; // rises with the row
            mask.right[static_cast<size_t>(c * 120 + r)] =
                static_cast<float>(c) / 159.0f; // rises with the column
        }

    // 0 and 1 are the picture's edges. 0.3 lands at column 0.3 * 159 = 47.7, between two columns,
    // where the value must be blended to exactly 0.3.
    for (const auto scan : {0.0f, 0.3f, 1.0f})
    {
        const auto left = panel->maskCurveDb(&mask, true, scan, 0, 1.0f);
        const auto right = panel->maskCurveDb(&mask, false, scan, 1, 0.5f);
        for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        {
            const auto frequency = panel->bandFrequency(band);
            // The row axis is logarithmic from 30 Hz to 30 * 600 = 18000 Hz, and frequencies
            // outside it take the end rows. 1 kHz lies at about 0.548, which through the gate
            // gives 40 * log10(0.548), about -10.4 dB.
            const auto position = std::clamp(std::log(frequency / 30.0) / std::log(600.0), 0.0, 1.0);
            // Gate at full depth: v squared.
            const auto gateDb = position > 0.0 ? std::max(-60.0, 40.0 * std::log10(position)) : -60.0;
            // The left mask's value at a height equals that height from 0 to 1, so position stands
            // in for v. It does not depend on the scan.
            EXPECT_NEAR(left[static_cast<size_t>(band)], gateDb, 0.01)
                << "band " << band << ", scan " << scan;
            // EQ at half depth: (v - 0.5) * 24 dB with v the scan position.
            EXPECT_NEAR(right[static_cast<size_t>(band)], (scan - 0.5) * 24.0, 0.01)
                << "band " << band << ", scan " << scan;
        }
    }

    // A null mask is allowed and means no filtering: exactly 0 dB in each band, whatever the mode
    // and depth.
    const auto flat = panel->maskCurveDb(nullptr, true, 0.5f, 1, 1.0f);
    for (const auto level : flat)
        EXPECT_EQ(level, 0.0f);
}

TEST_F(SpectrumPanelTest, EqCurveDrawsTheMaskGainOfBothChannels)
{
    struct Case
    {
        const char* what;
        juce::Colour picture;
        int mode;
        float depth;
        float leftDb, rightDb;
    };
    const auto grey = juce::Colour::fromRGB(128, 128, 128);
    // 128 / 255 is about 0.502, so the expected level is about 0.094 dB, more than the tolerance
    // of 0.01 below would let pass as 0.
    const auto halfStepDb = static_cast<float>((128.0 / 255.0 - 0.5) * 48.0); // mid-grey is a hair above 0.5
    // The gate squares the mask value at full depth: half open is 0.25, or -12.04 dB. At half
    // depth a closed gate still leaves a gain of 0.5, or -6.02 dB. EQ at full depth gives (v -
    // 0.5) * 48 dB, so it reaches 24 dB either way.
    const Case cases[] = {
        {"black, Gate: both on the floor", juce::Colours::black, 0, 1.0f, -60.0f, -60.0f},
        {"white, EQ: +24 dB", juce::Colours::white, 1, 1.0f, 24.0f, 24.0f},
        {"mid-grey, EQ: 0 dB", grey, 1, 1.0f, halfStepDb, halfStepDb},
        {"black, EQ: -24 dB", juce::Colours::black, 1, 1.0f, -24.0f, -24.0f},
        {"black, Gate at half depth", juce::Colours::black, 0, 0.5f, -6.0206f, -6.0206f},
        {"red, Gate: left half open, right closed", juce::Colour::fromRGB(255, 0, 0), 0, 1.0f, -12.0412f,
         -60.0f},
        {"blue, Gate: right half open, left closed", juce::Colour::fromRGB(0, 0, 255), 0, 1.0f, -60.0f,
         -12.0412f},
    };

    const auto plot = panel->getPlotArea();
    const auto column = static_cast<int>(plot.getX() + 0.6f * plot.getWidth()); // clear of the legend
    for (const auto& c : cases)
    {
        set("mask_mode", static_cast<float>(c.mode));
        set("depth", c.depth);
        loadPlainPicture(c.picture);

        // Held in a local for the whole case, because maskCurveDb below gets only the raw pointer
        // from it.
        const auto snapshot = processor.maskSnapshot();
        ASSERT_NE(snapshot.mask, nullptr);
        const auto scan = processor.editorFeed().scanPosition.load();
        const auto left = panel->maskCurveDb(snapshot.mask.get(), true, scan, c.mode, c.depth);
        const auto right = panel->maskCurveDb(snapshot.mask.get(), false, scan, c.mode, c.depth);
        for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        {
            // The numbers are checked before the pixels, so a failure here points to the gain and
            // a failure below to the drawing.
            ASSERT_NEAR(left[static_cast<size_t>(band)], c.leftDb, 0.01) << c.what << ", band " << band;
            ASSERT_NEAR(right[static_cast<size_t>(band)], c.rightDb, 0.01) << c.what << ", band " << band;
        }

        // The left curve (cyan) lies on top; the right one (orange) shows where it differs.
        const auto image = render();
        const auto leftRow = rowFor(c.leftDb);
        EXPECT_TRUE(isCyan(image.getPixelAt(column, leftRow)))
            << c.what << ": " << image.getPixelAt(column, leftRow).toDisplayString(true);
        // With equal levels the left curve covers the right one, and no orange is to be expected.
        if (c.leftDb != c.rightDb)
        {
            const auto rightRow = rowFor(c.rightDb);
            EXPECT_TRUE(isOrange(image.getPixelAt(column, rightRow)))
                << c.what << ": " << image.getPixelAt(column, rightRow).toDisplayString(true);
        }
        // Nowhere else in the column is a curve drawn.
        for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
        {
            // Two rows on each side of a curve are left out for the thickness and soft edges of
            // its stroke.
            if (std::abs(y - rowFor(c.leftDb)) <= 2 || std::abs(y - rowFor(c.rightDb)) <= 2)
                continue;
            const auto pixel = image.getPixelAt(column, y);
            EXPECT_FALSE(isCyan(pixel) || isOrange(pixel)) << c.what << ", row " << y;
        }
    }
}

TEST_F(SpectrumPanelTest, EqCurveFollowsTheScanPositionAcrossThePicture)
{
    set("mask_mode", 0.0f);
    loadPicture(TestSupport::makePicture(160, 120,
                                         [](juce::Graphics& g)
                                         {
                                             g.setColour(juce::Colours::white);
                                             g.fillRect(0, 0, 80, 120);
                                         }));
    const auto plot = panel->getPlotArea();
    const auto column = static_cast<int>(plot.getX() + 0.6f * plot.getWidth());
    // White covers columns 0 to 79 of 160. A scan of 0.1 reads about column 16, an open gate at 0
    // dB; 0.9 reads about column 143, closed at -60 dB.
    const struct
    {
        float scan;
        float level;
    } cases[] = {{0.1f, 0.0f}, {0.9f, -60.0f}};
    for (const auto& c : cases)
    {
        // No frame() follows: a repaint alone has to pick up the new scan position.
        processor.editorFeed().scanPosition.store(c.scan);
        const auto image = render();
        EXPECT_TRUE(isCyan(image.getPixelAt(column, rowFor(c.level)))) << c.scan;
        // -60 - level swaps the two expected levels, so this looks where the curve would be on the
        // other half of the picture.
        EXPECT_FALSE(isCyan(image.getPixelAt(column, rowFor(-60.0f - c.level)))) << c.scan;
    }
}

TEST_F(SpectrumPanelTest, AMovingScanRepaintsOnlyWhereTheCurveMoved)
{
    // A diagonal line: each column lights one row, so a step of the scan moves the curves at a few bands.
    const auto diagonal = TestSupport::makePicture(160, 120,
                                                   [](juce::Graphics& g)
                                                   {
                                                       g.fillAll(juce::Colours::black);
                                                       g.setColour(juce::Colours::white);
                                                       // From the bottom left to the top right, so the lit
                                                       // frequency rises with the scan.
                                                       g.drawLine(0.0f, 119.0f, 159.0f, 0.0f, 3.0f);
                                                   });
    // Dark to light from left to right: a step of the scan moves the whole curve a little.
    const auto ramp =
        TestSupport::makePicture(160, 120,
                                 [](juce::Graphics& g)
                                 {
                                     g.setGradientFill(juce::ColourGradient::horizontal(
                                         juce::Colour(0xff202020u), 0.0f, juce::Colours::white, 160.0f));
                                     g.fillAll();
                                 });
    struct Case
    {
        const char* name;
        // A reference to one of the pictures above, which outlive the loop.
        const juce::MemoryBlock& picture;
        float from;
        float to;
        bool narrow; // a strip of the plot's width
        bool thin;   // a band of the plot's height
    };
    // On the line a step of 0.01 moves the curve about 1.6 columns and so changes only
    // neighbouring bands, while the jump from 0.2 to 0.7 changes bands far apart. On the ramp each
    // band changes, but only by a little.
    for (const auto& c : {Case{"a frame's step on a line", diagonal, 0.30f, 0.31f, true, false},
                          Case{"a jump on a line", diagonal, 0.2f, 0.7f, false, false},
                          Case{"a frame's step on a ramp", ramp, 0.50f, 0.505f, false, true}})
    {
        SCOPED_TRACE(c.name);
        loadPicture(c.picture);
        processor.editorFeed().scanPosition = c.from;
        // Lets the panel take in the new picture and the starting position first, so that the
        // request counted below comes from the scan's step alone.
        frame();
        const auto before = render();
        processor.editorFeed().scanPosition = c.to;
        const auto requests = panel->getRepaintRequests();
        frame();
        // One tick must ask for exactly one repaint; the area read next belongs to that request.
        ASSERT_EQ(panel->getRepaintRequests(), requests + 1);
        const auto area = panel->getLastRepaintArea().getBounds();
        const auto plot = panel->getPlotArea();
        // Compared with the flag for equality, so it fails both ways: a wide repaint for a small
        // step, or a narrow one for a jump. The limit is 663 / 3 = 221 pixels.
        EXPECT_EQ(static_cast<float>(area.getWidth()) < plot.getWidth() / 3.0f, c.narrow) << area.toString();
        // The same for the height, with a limit of 108 / 3 = 36 pixels.
        EXPECT_EQ(static_cast<float>(area.getHeight()) < plot.getHeight() / 3.0f, c.thin) << area.toString();
        // Small is not enough: the area must also cover each pixel that changed, or remains of the
        // old curve would stay on screen.
        EXPECT_EQ(
            PanelTestSupport::pixelsAPartialRepaintGetsWrong(*panel, before, panel->getLastRepaintArea()), 0);
    }
}

TEST_F(SpectrumPanelTest, EqCurveRowAxisMatchesTheMaskRows)
{
    // Upper half white: mask rows 60..119 open, 0..59 closed; Gate at full depth gives v squared.
    set("mask_mode", 0.0f);
    // A picture's rows count from the top and the mask's from the bottom, so the top 60 pixel rows
    // become mask rows 60 to 119.
    loadPicture(TestSupport::makePicture(160, 120,
                                         [](juce::Graphics& g)
                                         {
                                             g.setColour(juce::Colours::white);
                                             g.fillRect(0, 0, 160, 60);
                                         }));
    const auto snapshot = processor.maskSnapshot();
    ASSERT_NE(snapshot.mask, nullptr);
    const auto levels = panel->maskCurveDb(snapshot.mask.get(), true, 0.5f, 0, 1.0f);
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
    {
        const auto position =
            std::clamp(std::log(panel->bandFrequency(band) / 30.0) / std::log(600.0), 0.0, 1.0);
        // position * 119 is the row as a fraction. Row 59 is closed and row 60 open, so v climbs
        // from 0 to 1 between them: row 59.5 gives 0.5, or -12.04 dB. That crossing is at 30 *
        // sqrt(600), about 735 Hz; a flipped axis would swap the two sides.
        const auto v = std::clamp(position * 119.0 - 59.0, 0.0, 1.0);
        const auto expected = v > 0.0 ? std::max(-60.0, 40.0 * std::log10(v)) : -60.0;
        EXPECT_NEAR(levels[static_cast<size_t>(band)], expected, 0.05) << "band " << band;
    }
}

TEST_F(SpectrumPanelTest, WithoutAMaskBothCurvesLieFlatAtZeroDecibels)
{
    // Returns true with no picture loaded, as nothing is pending. Waiting first makes sure that
    // the null mask below is the settled state.
    ASSERT_TRUE(processor.waitForMask(5000));
    ASSERT_EQ(processor.maskSnapshot().mask, nullptr);
    const auto plot = panel->getPlotArea();
    const auto image = render();
    const auto row = rowFor(0.0f);
    // Three places across the plot, since one point could not show that the line is flat. Cyan is
    // enough to look for, because the left curve covers the right one.
    for (auto fx : {0.3f, 0.6f, 0.95f})
        EXPECT_TRUE(isCyan(image.getPixelAt(static_cast<int>(plot.getX() + fx * plot.getWidth()), row)))
            << fx;
}

TEST_F(SpectrumPanelTest, SpectrogramWrapsAfter480Columns)
{
    set("view", 2.0f);
    // Refers to the panel's own pixels and is taken once; the checks below read it again after
    // more frames.
    const auto& picture = panel->getSpectrogramImage();
    ASSERT_EQ(picture.getWidth(), 480);
    ASSERT_EQ(picture.getHeight(), 160);
    EXPECT_EQ(picture.getPixelAt(0, 80).getAlpha(), 0) << "starts cleared";

    // The column counter is the next one to write, so after 479 frames it is 479, with 478 the
    // last opaque column. Silence fills columns too.
    for (int tick = 1; tick <= 479; ++tick)
        frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 479);
    EXPECT_EQ(picture.getPixelAt(479, 80).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(478, 80).getAlpha(), 255);

    frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 0) << "wrapped once";
    // Wrapping must not clear the picture: the old columns stay until new ones replace them.
    for (int x = 0; x < 480; ++x)
        ASSERT_EQ(picture.getPixelAt(x, 80).getAlpha(), 255) << x;

    frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 1);
}

TEST_F(SpectrumPanelTest, OtherViewsLeaveThePictureWhereItStopped)
{
    playSine(1000.0);
    set("view", 2.0f);
    for (int tick = 0; tick < 100; ++tick)
        frame();
    ASSERT_EQ(panel->getSpectrogramColumn(), 100);
    // A deep copy. A plain copy of a juce::Image would share its pixels and follow any change, so
    // the comparison could not fail.
    const auto before = panel->getSpectrogramImage().createCopy();

    set("view", 1.0f);
    for (int tick = 0; tick < 50; ++tick)
        frame();
    set("view", 0.0f);
    for (int tick = 0; tick < 50; ++tick)
        frame();
    EXPECT_EQ(panel->getSpectrogramColumn(), 100);
    const auto& picture = panel->getSpectrogramImage();
    // Every seventh column and third row is compared, which covers both the 100 written columns
    // and the empty ones.
    for (int x = 0; x < 480; x += 7)
        for (int y = 0; y < 160; y += 3)
            ASSERT_EQ(picture.getPixelAt(x, y), before.getPixelAt(x, y)) << x << "," << y;

    set("view", 2.0f);
    frame();
    // The picture is neither cleared nor moved on by the 100 frames spent in other views.
    EXPECT_EQ(panel->getSpectrogramColumn(), 101);
    EXPECT_EQ(picture.getPixelAt(100, 159 - bandOf1kHz).getAlpha(), 255);
    EXPECT_EQ(picture.getPixelAt(101, 159 - bandOf1kHz).getAlpha(), 0);
}

TEST_F(SpectrumPanelTest, OnlyTheShownViewAnalyses)
{
    playSine(1000.0);
    frame(); // view 0: no analysis
    // The sine has been played by now, so bands still at the floor show that view 0 did not
    // analyse it.
    for (const auto level : panel->getInputBands())
        ASSERT_EQ(level, SpectrumAnalyser::floorDb);
    for (const auto level : panel->getOutputBands())
        ASSERT_EQ(level, SpectrumAnalyser::floorDb);
    EXPECT_EQ(panel->getSpectrogramColumn(), 0);

    set("view", 1.0f);
    frame();
    // One frame after the switch is enough to show the sound played before it.
    EXPECT_GT(panel->getInputBands()[bandOf1kHz], -60.0f);
    EXPECT_GT(panel->getOutputBands()[bandOf1kHz], -60.0f);
    EXPECT_EQ(panel->getSpectrogramColumn(), 0);
}

TEST_F(SpectrumPanelTest, AOneKilohertzSineLightsItsRowAndPeaksThereInTheSpectrum)
{
    playSine(1000.0);

    set("view", 2.0f);
    for (int tick = 0; tick < 30; ++tick)
        frame();
    const auto& picture = panel->getSpectrogramImage();
    // The counter is 30 after 30 frames, so the newest column is 29.
    const auto newest = panel->getSpectrogramColumn() - 1;
    int brightestRow = 0;
    for (int y = 0; y < 160; ++y)
        if (brightness(picture.getPixelAt(newest, y)) > brightness(picture.getPixelAt(newest, brightestRow)))
            brightestRow = y;
    EXPECT_NEAR(brightestRow, 159 - bandOf1kHz, 1);

    // Drawn: the newest column ends at the right edge, the bright row at the height of 1 kHz, and the
    // still empty part of the picture on the left.
    const auto plot = panel->getPlotArea();
    auto image = render();
    const auto y1k = static_cast<int>(panel->yForFrequency(1000.0));
    // The plot shows the oldest column at the left, so the 450 unwritten ones come first: 36 + 450
    // * 663 / 480 is about 657.6. Each column is about 1.4 pixels wide.
    const auto split = plot.getX() + static_cast<float>(480 - 30) * plot.getWidth() / 480.0f;
    int brightestY = static_cast<int>(plot.getY());
    // Two pixels in from the right edge at 699, still within the last two columns written.
    const auto rightColumn = static_cast<int>(plot.getRight()) - 2;
    for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
        if (brightness(image.getPixelAt(rightColumn, y)) >
            brightness(image.getPixelAt(rightColumn, brightestY)))
            brightestY = y;
    EXPECT_NEAR(brightestY, y1k, 2);
    // 300 is above the sum of 288 at the -50.4 dB stop, so the sine is clearly lit here.
    EXPECT_GT(brightness(image.getPixelAt(static_cast<int>(split) + 6, y1k)), 300);
    // Three pixels before the split the picture is still transparent, and the plot's background
    // shows through unchanged.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(split) - 3, y1k), Palette::background);

    set("view", 1.0f);
    for (int tick = 0; tick < 30; ++tick)
        frame();
    for (const auto* bands : {&panel->getInputBands(), &panel->getOutputBands()})
    {
        // The iterator's distance from the start is the band's index.
        const auto loudest = std::max_element(bands->begin(), bands->end()) - bands->begin();
        EXPECT_NEAR(static_cast<int>(loudest), bandOf1kHz, 1);
    }
    // The drawn output curve peaks at the x of 1 kHz (right of the legend).
    image = render();
    // Starts below any possible row, and topX at -1 fails the final check if no orange is found at
    // all.
    int topY = 1 << 20;
    int topX = -1;
    for (int x = static_cast<int>(plot.getX()) + 120; x < static_cast<int>(plot.getRight()); ++x)
        for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
            if (isOrange(image.getPixelAt(x, y)))
            {
                // Strictly higher, so where the peak is flat its leftmost column is kept.
                if (y < topY)
                {
                    topY = y;
                    topX = x;
                }
                // Stops at the first orange pixel from the top, which is the curve's upper edge in
                // this column.
                break;
            }
    EXPECT_NEAR(static_cast<float>(topX), panel->xForFrequency(1000.0), 6.0f);
}

TEST_F(SpectrumPanelTest, APlotUnderTwentyPixelsShowsOnlyTheFrame)
{
    const struct
    {
        int width, height;
        // The limit of 20 pixels applies to each direction: 86 - 66 = 20 in height and 68 - 48 =
        // 20 in width are drawn, while one pixel less in either is not.
        bool wellDrawn;
    } cases[] = {{711, 174, true}, {711, 86, true}, {711, 85, false}, {67, 174, false}, {68, 174, true}};
    for (const auto& c : cases)
    {
        panel->setBounds(0, 0, c.width, c.height);
        const auto plot = panel->getPlotArea();
        const auto image = render();
        // Just inside the well's top-left, above the plot: only the well colours it.
        const auto pixel =
            image.getPixelAt(static_cast<int>(plot.getX()) - 1, static_cast<int>(plot.getY()) - 2);
        // Equality with the flag checks both cases: the background colour must be there when the
        // well is drawn and absent when it is not.
        EXPECT_EQ(pixel == Palette::background, c.wellDrawn) << c.width << "x" << c.height;
    }
}
// What the filter does to a steady sine at this frequency, in dB, with the scan held mid-picture.
double filterGainDb(const ImageEngine::Mask& mask, double rate, double frequency)
{
    // A new filter for each call, so nothing left from another frequency or rate enters the
    // measurement.
    MaskFilter filter;
    filter.prepare(rate);
    ScanClock clock;
    // A rate of 0 stops the scan, so the gain stays the same for the whole signal. The phase
    // matches the scan of 0.5 that the curve is asked for.
    clock.rateHz = 0.0;
    clock.sampleRate = rate;
    clock.phase = 0.5;
    // 32 whole blocks of 512, so the loop below never runs past the end of the signal. The last
    // 10240 samples are measured.
    const int length = 16384;
    const int settled = 6144; // past the latency and the first full frames
    std::vector<float> signal(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t>(i)] =
            0.25f *
            static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    // The filter works in place, so the input has to be copied before the first block.
    const auto input = signal;
    for (int offset = 0; offset < length; offset += 512)
    {
        float* channels[] = {signal.data() + offset};
        filter.process(channels, 1, 512, &mask, MaskGain::eqMode, 1.0f, clock, 0);
    }
    double in = 0.0;
    double out = 0.0;
    // The output lags the input by the filter's latency, so each output sample is set against the
    // input that many samples earlier. The start must therefore never be less than the latency.
    for (int i = settled; i < length; ++i)
    {
        in += static_cast<double>(input[static_cast<size_t>(i - MaskFilter::latency)]) *
              input[static_cast<size_t>(i - MaskFilter::latency)];
        out += static_cast<double>(signal[static_cast<size_t>(i)]) * signal[static_cast<size_t>(i)];
    }
    // A ratio of energies, hence 10 and not 20 in front of the logarithm: twice the amplitude is
    // four times the energy, or 6.02 dB.
    return 10.0 * std::log10(out / in);
}

// The "EQ Curve" view draws, at each band, the gain the filter applies there. Below about 36.7 kHz the filter
// squeezes the mask's rows under 0.49 x the rate, and the curve must follow it at every rate a host uses.
TEST_F(SpectrumPanelTest, EqCurveIsTheFiltersGainAtEverySampleRate)
{
    ImageEngine::Mask mask;
    mask.columns = 160;
    mask.rows = 120;
    // Rows run in the inner loop because push_back has to fill the mask column by column. All
    // columns are alike, so the scan position does not affect the result.
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            mask.left.push_back(static_cast<float>(r) /
                                119.0f); // EQ: -24 dB at the bottom row, +24 at the top
    mask.right = mask.left;

    // 0.49 times the rate is 10804.5 Hz at 22050 and 15680 Hz at 32000, so those two squeeze the
    // 18 kHz axis; the other three leave it as it is.
    for (const auto rate : {22050.0, 32000.0, 44100.0, 48000.0, 96000.0})
    {
        // maskCurveDb takes no rate of its own, so the processor must be prepared at the new rate
        // before the curve is asked for.
        TestSupport::prepare(processor, rate);
        const auto curve = panel->maskCurveDb(&mask, true, 0.5f, MaskGain::eqMode, 1.0f);
        int checked = 0;
        // Each band checked costs a whole filter run, so only every seventh is taken.
        for (int band = 0; band < SpectrumAnalyser::numBands; band += 7)
        {
            const auto frequency = panel->bandFrequency(band);
            // Measures from 2 kHz up to a little below half the rate: at 22050 Hz the last
            // frequency allowed is 9922.5 Hz.
            if (frequency < 2000.0 || frequency > 0.45 * rate)
                continue;
            EXPECT_NEAR(curve[static_cast<size_t>(band)], filterGainDb(mask, rate, frequency), 0.5)
                << rate << " Hz rate, " << frequency << " Hz";
            ++checked;
        }
        // Makes sure that the limits above have not skipped nearly all bands at some rate, which
        // would let the test pass with little or nothing measured.
        EXPECT_GE(checked, 3) << rate;
    }
}
} // namespace
