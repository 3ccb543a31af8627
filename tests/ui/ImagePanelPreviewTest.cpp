/*
 * Compares what the image panel draws with the grid the processor published, and checks what is
 * drawn over the picture or in its place. Tests load a picture or set a parameter, call settle()
 * so the published result reaches the panel, then read pixels from snapshot(); where only the scan
 * position changes, one timerCallback() does. expectPreviewMatchesGrid makes the exact comparison
 * cell by cell and leaves out the zones that the line, the captions and the corners cover, which
 * get pixel counts and contrast limits of their own. One test needs no panel and checks the
 * conversion from grid to image directly.
 */
#include "ImagePanelTestSupport.h"

#include "image/GridConversion.h"
#include "ui/Palette.h"

#include <cmath>

using namespace PanelTestSupport;
using namespace ImagePanelTestSupport;

namespace
{
// The pixel at each cell's centre shows exactly the published cell, away from the scan line, the captions and
// the rounded corners. Where cells are not whole pixels, only centre pixels lying wholly inside their cell
// are compared, so the renderer's choice of sampling point inside a pixel does not matter.
void expectPreviewMatchesGrid(const juce::Image& image, juce::Rectangle<int> area,
                              const ImageEngine::Grid& grid, float scanPos)
{
    const auto px = static_cast<double>(area.getX());
    const auto py = static_cast<double>(area.getY());
    const auto sx = px + area.getWidth() * static_cast<double>(scanPos);
    const auto cellW = area.getWidth() / static_cast<double>(grid.width);
    const auto cellH = area.getHeight() / static_cast<double>(grid.height);
    // A pixel covers one whole unit from its index on, so both of its edges must lie in the cell.
    // A cell from 51.07 to 52.95 has its centre in pixel 52, but that pixel ends at 53 and is
    // shared with the next cell, so it is not compared.
    const auto wholeInside = [](double start, double size, int pixel)
    { return pixel >= start && pixel + 1 <= start + size; };
    int compared = 0;
    int mismatches = 0;
    for (int j = 0; j < grid.height; ++j)
        for (int i = 0; i < grid.width; ++i)
        {
            const auto cx = px + (i + 0.5) * cellW;
            const auto cy = py + (j + 0.5) * cellH;
            const auto x = static_cast<int>(std::floor(cx));
            const auto y = static_cast<int>(std::floor(cy));
            // The rows skipped are four against two columns because cells can be much flatter than
            // they are wide; both margins together clear the rounded corners.
            const auto nearEdge = i < 2 || j < 4 || i >= grid.width - 2 || j >= grid.height - 4;
            const auto nearCaption = cx < px + 50.0 && (cy < py + 26.0 || cy > area.getBottom() - 26.0);
            if (nearEdge || nearCaption || std::abs(cx - sx) < 8.0 ||
                !wholeInside(px + i * cellW, cellW, x) || !wholeInside(py + j * cellH, cellH, y))
                continue;
            const auto k = grid.index(i, j);
            const auto expected = juce::Colour::fromFloatRGBA(juce::jlimit(0.0f, 1.0f, grid.red[k]),
                                                              juce::jlimit(0.0f, 1.0f, grid.green[k]),
                                                              juce::jlimit(0.0f, 1.0f, grid.blue[k]), 1.0f);
            const auto actual = image.getPixelAt(x, y);
            ++compared;
            // No tolerance: one level of difference in a channel is a mismatch. The increment
            // comes after the && so it counts mismatches only, and just the first five are printed
            // while the total goes on growing.
            if (channelDistance(actual, expected) > 0 && ++mismatches <= 5)
                ADD_FAILURE() << "cell " << i << "," << j << " shows " << actual.toDisplayString(true)
                              << " instead of " << expected.toDisplayString(true);
        }
    // Without this a test that skipped every cell would pass. A grid of 160 by 120 needs more than
    // 4800 cells compared.
    EXPECT_GT(compared, grid.width * grid.height / 4);
    EXPECT_EQ(mismatches, 0);
}
} // namespace

TEST_F(ImagePanelTest, PreviewShowsThePublishedGridCellByCell)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    ASSERT_TRUE(panel->getErrorText().isEmpty());

    struct Case
    {
        int width;
        int height;
        float scanPos;
    };
    // Whole-pixel cells, the editor's own size with fractional ones, and a wide panel.
    for (const auto& c : {Case{664, 582, 0.5f}, Case{711, 328, 0.25f}, Case{1000, 400, 0.8f}})
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        panel->setBounds(0, 0, c.width, c.height);
        processor.editorFeed().scanPosition = c.scanPos;
        // Size and scan position are both set before this, so the snapshot below shows the new
        // layout with the line where the comparison leaves its gap.
        settle();
        const auto published = processor.maskSnapshot();
        ASSERT_NE(published.grid, nullptr);
        expectPreviewMatchesGrid(snapshot(), panel->getPreviewArea(), *published.grid, c.scanPos);
    }
}

TEST_F(ImagePanelTest, ScanLineAndCaptionsAreDrawnOverThePicture)
{
    panel->loadFile(files.write("half.png", TestSupport::upperHalfWhitePng()));
    processor.editorFeed().scanPosition = 0.5f;
    settle();
    const auto image = snapshot();
    const auto area = panel->getPreviewArea();
    const auto sx = area.getX() + area.getWidth() / 2;
    // The lower half is black: the line is white there, the glow a faint grey beside it.
    const auto lowY = area.getY() + area.getHeight() * 3 / 4;
    EXPECT_GT(image.getPixelAt(sx, lowY).getBrightness(), 0.9f);
    // Three pixels from the line the glow must be there (above 20) but weak (below 80); forty
    // pixels away the picture must be exactly black again, which bounds how far the glow spreads.
    const auto glow = image.getPixelAt(sx + 3, lowY);
    EXPECT_GT(glow.getRed(), 20);
    EXPECT_LT(glow.getRed(), 80);
    EXPECT_EQ(image.getPixelAt(sx + 40, lowY), juce::Colours::black);
    // "LOW" at the bottom left lights some of the black cells.
    const auto lowCaption = juce::Rectangle<int>(area.getX() + 6, area.getBottom() - 20, 30, 14);
    EXPECT_GT(countPixels(image, lowCaption, [](juce::Colour c) { return c.getBrightness() > 0.3f; }), 5);
}

TEST_F(ImagePanelTest, TheScanLineKeepsToThePicturesRoundedCorners)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    processor.editorFeed().scanPosition = 0.5f;
    settle();
    // The reference has the line in the middle, far from all four corners, so it holds the corner
    // pixels as they are without the line.
    const auto away = snapshot();
    const auto area = panel->getPreviewArea();
    // The outermost pixel of each corner lies outside the rounded outline; the line at that edge must not
    // light it.
    for (const auto& [position, corner] :
         {std::pair{0.0f, area.getTopLeft()}, std::pair{1.0f, area.getTopRight() - juce::Point<int>(1, 0)},
          std::pair{0.0f, area.getBottomLeft() - juce::Point<int>(0, 1)},
          std::pair{1.0f, area.getBottomRight() - juce::Point<int>(1, 1)}})
    {
        SCOPED_TRACE(corner.toString());
        processor.editorFeed().scanPosition = position;
        // The picture stays the same here, so a tick that picks up the new position is enough and
        // there is no rebuild to wait for.
        panel->timerCallback();
        EXPECT_EQ(snapshot().getPixelAt(corner.x, corner.y), away.getPixelAt(corner.x, corner.y));
    }
}

TEST_F(ImagePanelTest, PlaceholderWithoutPicture)
{
    panel->timerCallback();
    ASSERT_TRUE(panel->getPreviewImage().isNull());
    const auto image = snapshot();
    const auto area = panel->getPreviewArea();

    // Two lines of dim text around the centre, nothing brighter than the dim text colour.
    const auto textBand = area.withSizeKeepingCentre(area.getWidth() - 40, 60).translated(0, 10);
    // The distance of 40 tells text from the much fainter outline, which is looked for further
    // down with a limit of only 3.
    const auto isText = [](juce::Colour c) { return channelDistance(c, Palette::background) > 40; };
    EXPECT_GT(countPixels(image, textBand, isText), 100);
    EXPECT_EQ(countPixels(image, textBand,
                          [](juce::Colour c)
                          { return c.getBrightness() > Palette::textDim.getBrightness() + 0.05f; }),
              0);
    // Starts from the background and keeps the brightest pixel of the band. The check above only
    // caps the brightness; this one shows that the text really reaches the dim text colour and is
    // not fainter still.
    const auto brightest = [&]
    {
        juce::Colour best = Palette::background;
        for (int y = textBand.getY(); y < textBand.getBottom(); ++y)
            for (int x = textBand.getX(); x < textBand.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt(x, y);
        return best;
    }();
    EXPECT_LE(channelDistance(brightest, Palette::textDim), 24);

    // The dashed outline 10 units in: along its left side some pixels are lit and some are gaps.
    int lit = 0;
    int gaps = 0;
    for (int y = area.getY() + 30; y < area.getBottom() - 30; ++y)
    {
        // Two neighbouring columns are tried because a stroke centred 10 units in can fall on
        // either side of that line. The loop leaves out 30 rows at each end to stay on the
        // straight part of the side.
        const auto onOutline =
            channelDistance(image.getPixelAt(area.getX() + 9, y), Palette::background) > 3 ||
            channelDistance(image.getPixelAt(area.getX() + 10, y), Palette::background) > 3;
        (onOutline ? lit : gaps) += 1;
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(gaps, 20);

    // No captions and no scan line without a picture.
    const auto highCaption = juce::Rectangle<int>(area.getX() + 6, area.getY() + 6, 30, 14);
    EXPECT_EQ(countPixels(image, highCaption, isText), 0);
}

TEST_F(ImagePanelTest, ImageParameterChangesReachThePreviewAfterTheRebuild)
{
    panel->loadFile(files.write("colours.png", colourfulPicture()));
    settle();
    const auto rawVersion = processor.maskSnapshot().version;
    // Taken as a colour before the parameter changes, because the panel's image is replaced or
    // redrawn by the time the two are compared.
    const auto rawPixel = panel->getPreviewImage().getPixelAt(5, 5);

    TestSupport::setParameter(processor, "treatment", 1.0f); // Gray
    settle();
    const auto gray = processor.maskSnapshot();
    EXPECT_NE(gray.version, rawVersion);
    const auto& preview = panel->getPreviewImage();
    ASSERT_EQ(preview.getWidth(), ImageEngine::gridWidth);
    ASSERT_EQ(preview.getHeight(), ImageEngine::gridHeight);
    EXPECT_NE(preview.getPixelAt(5, 5), rawPixel);
    // Gray means equal channels, checked at three cells well apart so that a partly updated image
    // is noticed.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{80, 30}, std::pair{150, 100}})
    {
        const auto c = preview.getPixelAt(x, y);
        EXPECT_EQ(c.getRed(), c.getGreen());
        EXPECT_EQ(c.getGreen(), c.getBlue());
    }
    // This test never sets a scan position, so the line is expected at the left edge, where the
    // comparison leaves its gap.
    expectPreviewMatchesGrid(snapshot(), panel->getPreviewArea(), *gray.grid, 0.0f);
}

TEST(ImagePanelPreview, TheCellsImageClampsEveryCell)
{
    auto grid = ImageEngine::Grid::blank(ImageEngine::gridWidth, ImageEngine::gridHeight);
    struct Case
    {
        int x;
        int y;
        float r, g, b;
        juce::uint8 er, eg, eb;
    };
    // The four corner cells show up swapped axes, a flipped image or a wrong row length. Values
    // outside 0 to 1 must stop at 0 and 255 and not wrap round, and the rest round to the nearest
    // level: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so 64.
    const Case cases[]{{0, 0, 1.0f, 0.0f, 0.0f, 255, 0, 0},
                       {159, 0, -0.5f, 2.0f, 0.5f, 0, 255, 128},
                       {0, 119, 0.25f, 0.75f, 1.0f, 64, 191, 255},
                       {159, 119, 0.0f, 0.0f, 0.0f, 0, 0, 0}};
    for (const auto& c : cases)
    {
        const auto k = grid.index(c.x, c.y);
        grid.red[k] = c.r;
        grid.green[k] = c.g;
        grid.blue[k] = c.b;
    }
    const auto image = ImageEngine::makeCellsImage(grid);
    EXPECT_EQ(image.getFormat(), juce::Image::RGB);
    EXPECT_EQ(image.getWidth(), 160);
    EXPECT_EQ(image.getHeight(), 120);
    for (const auto& c : cases)
        EXPECT_EQ(image.getPixelAt(c.x, c.y), juce::Colour(c.er, c.eg, c.eb)) << c.x << "," << c.y;
}

namespace
{

// The most any pixel of the area stands out from the given background.
double strongestContrast(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // An area without pixels gives 1.0, which fails both limits used below.
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max(best, contrast(image.getPixelAt(x, y), background));
    return best;
}
} // namespace

TEST_F(ImagePanelTest, ScanLineAndCaptionsStayVisibleOnAnyPicture)
{
    for (const auto shade : {juce::Colours::white, juce::Colours::black, juce::Colour(0xff808080u)})
    {
        SCOPED_TRACE(shade.toDisplayString(false).toStdString());
        panel->loadFile(files.write(
            "plain.png",
            TestSupport::makePicture(160, 120, [shade](juce::Graphics& g) { g.fillAll(shade); })));
        processor.editorFeed().scanPosition = 0.5f;
        settle();
        const auto image = snapshot();
        const auto area = panel->getPreviewArea();
        const auto sx = area.getX() + area.getWidth() / 2;
        const auto y = area.getCentreY();
        const auto picture = image.getPixelAt(sx + 60, y);
        // Confirms that the shade just loaded is the one on show. The ratios below are measured
        // against this pixel, so an old picture here would make them meaningless.
        EXPECT_LE(contrast(picture, shade), 1.05);
        // Seven pixels across the line are searched and the best one counts, so the line may be
        // made of light and dark parts as long as one of them stands out.
        EXPECT_GE(strongestContrast(image, {sx - 3, y, 7, 1}, picture), 3.0) << "the scan line does not show";
        const auto high = juce::Rectangle<int>(area.getX() + 5, area.getY() + 5, 32, 16);
        const auto low = juce::Rectangle<int>(area.getX() + 5, area.getBottom() - 21, 26, 16);
        EXPECT_GE(strongestContrast(image, high, picture), 4.5) << "HIGH does not show";
        EXPECT_GE(strongestContrast(image, low, picture), 4.5) << "LOW does not show";
    }
}
