// Shared drawing: the area-average reduction, crisp image drawing, the title letterings and their fallback.
#include "support/TestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/Palette.h"
#include "ui/UiDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Draws into in-memory images, or fetches ready-made ones, and checks the result through pixel
// values, image sizes and cache counts, so no window is involved. The fixture holds no state. The
// section titles and the resampled copies, though, live in caches outside the tests, which is why
// cache checks compare addresses or growth rather than absolute counts. Two helpers turn pictures
// into numbers: one measures the blank columns between letters, the other finds the lightest pixel
// of a region.
class UiDrawingTest : public ::testing::Test
{
protected:
};

TEST_F(UiDrawingTest, AreaAverageWeighsPartlyCoveredPixels)
{
    // One row of 3 opaque greys 0, 90, 180 into 2 pixels: [0, 1.5) and [1.5, 3).
    juce::Image source(juce::Image::ARGB, 3, 1, true);
    for (int x = 0; x < 3; ++x)
    {
        const auto v = static_cast<juce::uint8>(90 * x);
        source.setPixelAt(x, 0, juce::Colour(v, v, v));
    }
    const auto result = downsampleAreaAverage(source, 2, 1);
    ASSERT_EQ(result.getWidth(), 2);
    const juce::Image::BitmapData data(result, juce::Image::BitmapData::readOnly);
    // (0 * 1 + 90 * 0.5) / 1.5 = 30 and (90 * 0.5 + 180 * 1) / 1.5 = 150 in the colour channels.
    const auto* first = data.getPixelPointer(0, 0);
    const auto* second = data.getPixelPointer(1, 0);
    // The bytes are compared raw, and where alpha sits among the four depends on the platform, so
    // its index comes from JUCE. ARGB pixels are stored premultiplied; at alpha 255 that leaves
    // the greys unchanged.
    const auto alpha = juce::PixelARGB::indexA;
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(first[c], c == alpha ? 255 : 30) << c;
        EXPECT_EQ(second[c], c == alpha ? 255 : 150) << c;
    }
}

TEST_F(UiDrawingTest, AreaAverageOfACheckerIsItsMeanAndSizesAreExact)
{
    juce::Image checker(juce::Image::ARGB, 8, 8, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixelAt(x, y, ((x + y) % 2 == 0) ? juce::Colours::white : juce::Colours::black);
    // Each target pixel covers a 4 by 4 block with eight white and eight black pixels, a mean of
    // 127.5, hence the tolerance of 1 around 128.
    const auto result = downsampleAreaAverage(checker, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const auto pixel = result.getPixelAt(x, y);
            EXPECT_EQ(pixel.getAlpha(), 255);
            EXPECT_NEAR(pixel.getRed(), 128, 1);
        }
    // At equal size each target pixel covers exactly one source pixel, so nothing may be blended.
    EXPECT_EQ(downsampleAreaAverage(checker, 8, 8).getPixelAt(3, 4), checker.getPixelAt(3, 4));
}

struct TitleCase
{
    const char* title;
    int width;
};

TEST_F(UiDrawingTest, EverySectionHasItsLetteringAtItsSize)
{
    const TitleCase cases[] = {{"DELAY", 202}, {"DISTORTION", 329}, {"EQ3", 124},       {"IMAGE", 192},
                               {"MODES", 212}, {"REVERB", 243},     {"VISUALIZER", 321}};
    for (const auto& c : cases)
    {
        const juce::String title(c.title); // the cache's image outlives any title string
        const auto& image = getSectionTitleImage(title);
        ASSERT_TRUE(image.isValid()) << c.title;
        EXPECT_EQ(image.getWidth(), c.width) << c.title;
        EXPECT_EQ(image.getHeight(), 44) << c.title;
        // Comparing addresses proves that a second lookup, made with a separately built string,
        // returns the same stored image and not an equal copy.
        EXPECT_EQ(&getSectionTitleImage(c.title), &image) << "decoded once";
    }
    EXPECT_TRUE(getSectionTitleImage("NOTHING").isNull()) << "no lettering: the caller draws text";
}

// The runs of empty columns between the inked ones of a lettering: the gaps between its letters.
std::vector<int> letterGaps(const juce::Image& lettering)
{
    std::vector<int> gaps;
    int run = 0;
    bool inked = false;
    for (int x = 0; x < lettering.getWidth(); ++x)
    {
        auto ink = false;
        // One pixel above half opacity makes the column inked; fainter edge smoothing counts as
        // gap.
        for (int y = 0; y < lettering.getHeight() && !ink; ++y)
            ink = lettering.getPixelAt(x, y).getAlpha() > 128;
        // A gap is recorded only when ink follows earlier ink, so blank margins on either side are
        // left out: two blank columns, ink, three blank, ink, one blank gives just {3}. This test
        // must come before the two updates below, or the left margin would count and the run would
        // already be zero.
        if (ink && inked && run > 0)
            gaps.push_back(run);
        inked = inked || ink;
        run = ink ? 0 : run + 1;
    }
    return gaps;
}

TEST_F(UiDrawingTest, NoLetteringIsSpacedWiderThanTheOthers)
{
    // A word too short for its canvas used to be stretched to fill it, its letters further apart than in any
    // other title. The widest gap of a word is between two upright strokes, where the spacing shows plainly.
    const std::vector<juce::String> titles{"DELAY", "DISTORTION", "EQ3",       "IMAGE",
                                           "MODES", "REVERB",     "VISUALIZER"};
    std::vector<int> widest;
    for (const auto& title : titles)
    {
        const auto gaps = letterGaps(getSectionTitleImage(title));
        // Stops the test here, since the maximum of an empty list cannot be dereferenced.
        ASSERT_FALSE(gaps.empty()) << title;
        widest.push_back(*std::max_element(gaps.begin(), gaps.end()));
    }
    for (size_t i = 0; i < titles.size(); ++i)
    {
        auto widestOfTheOthers = 0;
        for (size_t j = 0; j < titles.size(); ++j)
            if (j != i)
                widestOfTheOthers = std::max(widestOfTheOthers, widest[j]);
        // The largest gap must be shared by at least two titles: widest gaps of 5, 5 and 4 pass,
        // while 5, 6 and 4 fail at the 6.
        EXPECT_LE(widest[i], widestOfTheOthers) << titles[i];
    }
}

// The brightest pixel of a region, to see whether anything light was drawn there.
int brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts at 0, so an empty area counts as black. Brightness ignores alpha, so a faint white
    // pixel still reads as light.
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, static_cast<int>(image.getPixelAt(x, y).getBrightness() * 255.0f));
    return best;
}

TEST_F(UiDrawingTest, SectionHeaderDrawsTheLetteringOrFallsBackToText)
{
    // The first title has a lettering; the other two have none and take the text path, yet must
    // show in the same place.
    for (const auto* title : {"MODES", "NO SUCH TITLE", "ABC"})
    {
        juce::Image canvas(juce::Image::ARGB, 300, 80, true);
        {
            juce::Graphics g(canvas);
            drawSectionHeader(g, {0.0f, 0.0f, 300.0f, 80.0f}, title, {14.0f, 98.0f});
        }
        EXPECT_GT(brightest(canvas, {18, 12, 40, 16}), 200) << title << ": the title shows at its place";
        EXPECT_LT(brightest(canvas, {150, 40, 100, 30}), 120) << title << ": the rest is panel";
    }
}

TEST_F(UiDrawingTest, CrispDrawingIsCachedPerPhysicalSizeAndSkipsEmptyTargets)
{
    juce::Image source(juce::Image::ARGB, 100, 20, true);
    source.clear(source.getBounds(), juce::Colours::white);
    juce::Image canvas(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(canvas);
    // The cache may already hold entries from earlier drawing in the same process, so only its
    // growth is checked.
    const auto before = scaledImageCacheSize();
    drawImageCrisp(g, source, {10.0f, 10.0f, 50.0f, 10.0f}, 1.0f, {});
    drawImageCrisp(g, source, {30.0f, 40.0f, 50.0f, 10.0f}, 1.0f, {});
    EXPECT_EQ(scaledImageCacheSize(), before + 1) << "one resampled copy per physical size";
    drawImageCrisp(g, source, {10.0f, 10.0f, 0.0f, 10.0f}, 1.0f, {});
    drawImageCrisp(g, juce::Image(), {10.0f, 10.0f, 10.0f, 10.0f}, 1.0f, {});
    EXPECT_EQ(scaledImageCacheSize(), before + 1);
    // The first target spans x 10 to 60 and y 10 to 20: (35, 15) lies inside it, and (5, 15) lies
    // to its left, where the canvas must stay transparent.
    EXPECT_EQ(canvas.getPixelAt(35, 15), juce::Colours::white);
    EXPECT_EQ(canvas.getPixelAt(5, 15).getAlpha(), 0);
}

TEST_F(UiDrawingTest, BipolarKnobArcStartsAtZero)
{
    DarkLookAndFeel lookAndFeel;
    juce::Slider slider;
    slider.setRange(-24.0, 24.0);
    slider.setValue(12.0);
    slider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent);
    const auto pi = juce::MathConstants<float>::pi;
    juce::Image canvas(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(canvas);
        // 0.75 is the position of 12 in the range, (12 + 24) / 48. The angles run clockwise from
        // the top, so the middle of the sweep, 2 pi, is twelve o'clock, and the value lands at
        // 1.25 pi + 0.75 * 1.5 pi = 2.375 pi, 67.5 degrees past it. An arc begun at the minimum
        // would also light nine o'clock, at 1.5 pi.
        lookAndFeel.drawRotarySlider(g, 0, 0, 100, 100, 0.75f, 1.25f * pi, 2.75f * pi, slider);
    }
    // The value arc runs from twelve o'clock (0 dB) clockwise to 12 dB; the track's left side stays unlit.
    const auto isAccent = [&](int x, int y)
    {
        const auto c = canvas.getPixelAt(x, y);
        // A grey has equal red and green, so it can never meet both limits.
        return c.getRed() > 150 && c.getGreen() < 140;
    };
    EXPECT_TRUE(isAccent(60, 7)) << "just right of twelve o'clock";
    EXPECT_FALSE(isAccent(8, 50)) << "nine o'clock, left of zero";

    // Knob areas of 8 or less collapse to nothing without failing.
    juce::Graphics g(canvas);
    // These calls pass simply by returning. They draw on the same canvas, so they come after its
    // pixels were checked.
    lookAndFeel.drawRotarySlider(g, 0, 0, 8, 8, 0.5f, 1.25f * pi, 2.75f * pi, slider);
    lookAndFeel.drawRotarySlider(g, 0, 0, 0, 0, 0.5f, 1.25f * pi, 2.75f * pi, slider);
}
} // namespace
