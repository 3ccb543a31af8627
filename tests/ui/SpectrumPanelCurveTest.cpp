#include "dsp/MaskFilter.h"
#include "dsp/MaskGain.h"
#include "SpectrumPanelTestSupport.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>

using namespace SpectrumPanelTestSupport;

namespace
{
// The gain the filter applies at a frequency: straight between the gains of the two bins around it, each read
// at its own place on the 30 Hz to 18 kHz row axis.
double gainThroughBins(double frequency, double rate, int frameSize,
                       const std::function<double(double)>& gainAt)
{
    const auto atBin = [&](double bin)
    {
        const auto hz = bin * rate / frameSize;
        return gainAt(hz > 30.0 ? std::min(1.0, std::log(hz / 30.0) / std::log(600.0)) : 0.0);
    };
    const auto bin = frequency * frameSize / rate;
    const auto below = std::floor(bin);
    return atBin(below) + (atBin(below + 1.0) - atBin(below)) * (bin - below);
}

double levelDb(double gain)
{
    return gain > 0.0 ? std::max(-60.0, 20.0 * std::log10(gain)) : -60.0;
}

bool isCyan(juce::Colour c)
{
    return c.getBlue() > 150 && c.getGreen() > 150 && c.getRed() < 120;
}

// The curve reads the mask bilinearly on the 30 Hz to 18 kHz axis at the filter's bins, and runs straight
// from one bin's gain to the next between them, at every frame size.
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
            mask.left[static_cast<size_t>(c * 120 + r)] =
                static_cast<float>(r) / 119.0f; // rises with the row
            mask.right[static_cast<size_t>(c * 120 + r)] =
                static_cast<float>(c) / 159.0f; // rises with the column
        }

    constexpr double rate = 44100.0; // the panel's until the host says
    for (const auto frameSize : {1024, MaskFilter::standardSize, 8192})
        for (const auto scan : {0.0f, 0.3f, 1.0f})
        {
            const auto left = panel->maskCurveDb(&mask, true, scan, 0, 1.0f, frameSize);
            const auto right = panel->maskCurveDb(&mask, false, scan, 1, 0.5f, frameSize);
            for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
            {
                // Gate at full depth: v squared, with v the bin's position on the row axis.
                const auto gateDb = levelDb(gainThroughBins(panel->bandFrequency(band), rate, frameSize,
                                                            [](double v) { return v * v; }));
                EXPECT_NEAR(left[static_cast<size_t>(band)], gateDb, 0.01)
                    << "band " << band << ", scan " << scan << ", frame " << frameSize;
                // EQ at half depth: (v - 0.5) * 24 dB with v the scan position.
                EXPECT_NEAR(right[static_cast<size_t>(band)], (scan - 0.5) * 24.0, 0.01)
                    << "band " << band << ", scan " << scan;
            }
        }

    const auto flat = panel->maskCurveDb(nullptr, true, 0.5f, 1, 1.0f);
    for (const auto level : flat)
        EXPECT_EQ(level, 0.0f);
}

// Four open rows around 41 Hz: no bin of the standard frame reaches them, so the view shows them closed, as
// they sound; at Ultra the view, like the sound, opens there. It follows the "resolution" parameter.
TEST_F(SpectrumPanelTest, TheCurveShowsTheMaskAtTheChosenResolution)
{
    loadPicture(TestSupport::makePicture(160, 120,
                                         [](juce::Graphics& g)
                                         {
                                             g.setColour(juce::Colours::white);
                                             g.fillRect(0, 112, 160, 4); // rows 4 to 7: 37 to 44 Hz
                                         }));
    TestSupport::prepare(processor, 48000.0);
    int band41 = 0;
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        if (std::abs(panel->bandFrequency(band) - 41.0) < std::abs(panel->bandFrequency(band41) - 41.0))
            band41 = band;
    ASSERT_NEAR(panel->bandFrequency(band41), 41.0, 2.0);

    set("resolution", 1.0f);
    EXPECT_EQ(panel->currentCurves()[0][static_cast<size_t>(band41)], -60.0f) << "Standard";
    set("resolution", 3.0f);
    EXPECT_GT(panel->currentCurves()[0][static_cast<size_t>(band41)], -3.0f) << "Ultra";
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
    const auto halfStepDb = static_cast<float>((128.0 / 255.0 - 0.5) * 48.0); // mid-grey is a hair above 0.5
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

        const auto snapshot = processor.maskSnapshot();
        ASSERT_NE(snapshot.mask, nullptr);
        const auto scan = processor.editorFeed().scanPosition.load();
        const auto left = panel->maskCurveDb(snapshot.mask.get(), true, scan, c.mode, c.depth);
        const auto right = panel->maskCurveDb(snapshot.mask.get(), false, scan, c.mode, c.depth);
        for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        {
            ASSERT_NEAR(left[static_cast<size_t>(band)], c.leftDb, 0.01) << c.what << ", band " << band;
            ASSERT_NEAR(right[static_cast<size_t>(band)], c.rightDb, 0.01) << c.what << ", band " << band;
        }

        // The left curve (cyan) lies on top; the right one (orange) shows where it differs.
        const auto image = render();
        const auto leftRow = rowFor(c.leftDb);
        EXPECT_TRUE(isCyan(image.getPixelAt(column, leftRow)))
            << c.what << ": " << image.getPixelAt(column, leftRow).toDisplayString(true);
        if (c.leftDb != c.rightDb)
        {
            const auto rightRow = rowFor(c.rightDb);
            EXPECT_TRUE(isOrange(image.getPixelAt(column, rightRow)))
                << c.what << ": " << image.getPixelAt(column, rightRow).toDisplayString(true);
        }
        // Nowhere else in the column is a curve drawn.
        for (int y = static_cast<int>(plot.getY()); y < static_cast<int>(plot.getBottom()); ++y)
        {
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
    const struct
    {
        float scan;
        float level;
    } cases[] = {{0.1f, 0.0f}, {0.9f, -60.0f}};
    for (const auto& c : cases)
    {
        processor.editorFeed().scanPosition.store(c.scan);
        const auto image = render();
        EXPECT_TRUE(isCyan(image.getPixelAt(column, rowFor(c.level)))) << c.scan;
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
        const juce::MemoryBlock& picture;
        float from;
        float to;
        bool narrow; // a strip of the plot's width
        bool thin;   // a band of the plot's height
    };
    for (const auto& c : {Case{"a frame's step on a line", diagonal, 0.30f, 0.31f, true, false},
                          Case{"a jump on a line", diagonal, 0.2f, 0.7f, false, false},
                          Case{"a frame's step on a ramp", ramp, 0.50f, 0.505f, false, true}})
    {
        SCOPED_TRACE(c.name);
        loadPicture(c.picture);
        processor.editorFeed().scanPosition = c.from;
        frame();
        const auto before = render();
        processor.editorFeed().scanPosition = c.to;
        const auto requests = panel->getRepaintRequests();
        frame();
        ASSERT_EQ(panel->getRepaintRequests(), requests + 1);
        const auto area = panel->getLastRepaintArea().getBounds();
        const auto plot = panel->getPlotArea();
        EXPECT_EQ(static_cast<float>(area.getWidth()) < plot.getWidth() / 3.0f, c.narrow) << area.toString();
        EXPECT_EQ(static_cast<float>(area.getHeight()) < plot.getHeight() / 3.0f, c.thin) << area.toString();
        EXPECT_EQ(
            PanelTestSupport::pixelsAPartialRepaintGetsWrong(*panel, before, panel->getLastRepaintArea()), 0);
    }
}

TEST_F(SpectrumPanelTest, EqCurveRowAxisMatchesTheMaskRows)
{
    // Upper half white: mask rows 60..119 open, 0..59 closed; Gate at full depth gives v squared.
    set("mask_mode", 0.0f);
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
        const auto expected =
            levelDb(gainThroughBins(panel->bandFrequency(band), 44100.0, MaskFilter::standardSize,
                                    [](double position)
                                    {
                                        const auto v = std::clamp(position * 119.0 - 59.0, 0.0, 1.0);
                                        return v * v;
                                    }));
        EXPECT_NEAR(levels[static_cast<size_t>(band)], expected, 0.05) << "band " << band;
    }
}

TEST_F(SpectrumPanelTest, WithoutAMaskBothCurvesLieFlatAtZeroDecibels)
{
    ASSERT_TRUE(processor.waitForMask(5000));
    ASSERT_EQ(processor.maskSnapshot().mask, nullptr);
    const auto plot = panel->getPlotArea();
    const auto image = render();
    const auto row = rowFor(0.0f);
    for (auto fx : {0.3f, 0.6f, 0.95f})
        EXPECT_TRUE(isCyan(image.getPixelAt(static_cast<int>(plot.getX() + fx * plot.getWidth()), row)))
            << fx;
}

// What the filter does to a steady sine at this frequency, in dB, with the scan held mid-picture.
double filterGainDb(const ImageEngine::Mask& mask, double rate, double frequency)
{
    MaskFilter filter;
    filter.prepare(rate);
    ScanClock clock;
    clock.rateHz = 0.0;
    clock.sampleRate = rate;
    clock.phase = 0.5;
    const int length = 16384;
    const int settled = 6144; // past the latency and the first full frames
    std::vector<float> signal(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t>(i)] =
            0.25f *
            static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    const auto input = signal;
    for (int offset = 0; offset < length; offset += 512)
    {
        float* channels[] = {signal.data() + offset};
        filter.process(channels, 1, 512, &mask, MaskGain::eqMode, 1.0f, clock, 0);
    }
    double in = 0.0;
    double out = 0.0;
    for (int i = settled; i < length; ++i)
    {
        in += static_cast<double>(input[static_cast<size_t>(i - MaskFilter::standardSize)]) *
              input[static_cast<size_t>(i - MaskFilter::standardSize)];
        out += static_cast<double>(signal[static_cast<size_t>(i)]) * signal[static_cast<size_t>(i)];
    }
    return 10.0 * std::log10(out / in);
}

// The "EQ Curve" view draws, at each band, the gain the filter applies there. Below about 36.7 kHz the filter
// squeezes the mask's rows under 0.49 x the rate, and the curve must follow it at every rate a host uses.
TEST_F(SpectrumPanelTest, EqCurveIsTheFiltersGainAtEverySampleRate)
{
    ImageEngine::Mask mask;
    mask.columns = 160;
    mask.rows = 120;
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            mask.left.push_back(static_cast<float>(r) /
                                119.0f); // EQ: -24 dB at the bottom row, +24 at the top
    mask.right = mask.left;

    for (const auto rate : {22050.0, 32000.0, 44100.0, 48000.0, 96000.0})
    {
        TestSupport::prepare(processor, rate);
        const auto curve = panel->maskCurveDb(&mask, true, 0.5f, MaskGain::eqMode, 1.0f);
        int checked = 0;
        for (int band = 0; band < SpectrumAnalyser::numBands; band += 7)
        {
            const auto frequency = panel->bandFrequency(band);
            if (frequency < 2000.0 || frequency > 0.45 * rate)
                continue;
            EXPECT_NEAR(curve[static_cast<size_t>(band)], filterGainDb(mask, rate, frequency), 0.5)
                << rate << " Hz rate, " << frequency << " Hz";
            ++checked;
        }
        EXPECT_GE(checked, 3) << rate;
    }
}
} // namespace
