/*
 * Keeps the visualiser's three pictures up to date and repaints as little of them as it can. On a
 * tick, timerCallback copies the shared spectra or works out the mask's gain curves, lists the
 * values in shown, and asks for a repaint of the strips whose bands moved or of the whole panel.
 * Painting follows later in two layers: paintBackdrop supplies the scales and names for a cached
 * background that is renewed through invalidateBackdrop, and paintOverBackdrop draws the moving
 * lines from the members the tick filled. Both layers place everything by plotArea, which stays
 * empty until resized has run.
 */
#include "SpectrumPanel.h"

#include <limits>

#include "Palette.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "core/Parameters.h"
#include "core/EditorConnection.h"
#include "LogFrequencyAxis.h"
#include "dsp/MaskGain.h"
#include "dsp/MaskRowAxis.h"
#include "image/MaskSampling.h"

#include <cmath>

namespace
{
// Lower than the -36 dB at which yForCurveLevel stops, so a fully closed mask still draws along
// the plot's bottom edge.
constexpr float curveFloorDb = -60.0f;

// The Spectrum view's level scale: 0 dB at the plot's top, this far down at its bottom.
constexpr float spectrumLevelAxisDb = 84.0f;

// Layout, in design pixels.
constexpr int spectrumMargin = 12;
constexpr int levelScalesWidth = 24;
constexpr int spectrumTitleRowHeight = 28;
constexpr int frequencyScaleHeight = 14;
// Equal to spectrumMargin + levelScalesWidth (12 + 24), as plotTop is spectrumMargin +
// spectrumTitleRowHeight (12 + 28). resized subtracts those parts from the panel's size, so a
// change to one of them has to be made here too, or the plot leaves its margins.
constexpr float plotLeft = 36.0f;
constexpr float plotTop = 40.0f;
constexpr float legendStroke = 10.0f;
constexpr float legendStrokeGap = 4.0f;
constexpr float legendItemGap = 12.0f;
constexpr float legendPillsGap = 16.0f;
constexpr float legendHeight = 14.0f;

// Shared by measuring and drawing: lineNameAreas sizes the names with the same font that
// drawLineNames draws them in, so they fit their areas.
juce::Font legendFont()
{
    return makeUiFont(10.0f, juce::Font::bold);
}

// currentView casts the parameter's value straight to these numbers, so they have to follow the
// order of the parameter's choices.
enum View
{
    eqCurveView = 0,
    spectrumView = 1,
    spectrogramView = 2
};

// Inferno, except that its floor is the plot's own background (Palette::background; spelled out, as this is
// initialised before other files' constants may be): silence scrolls by as an empty plot.
const std::array<juce::Colour, 6> infernoStops{juce::Colour(0xff0d111cu), juce::Colour(0xff420a68u),
                                               juce::Colour(0xff932667u), juce::Colour(0xffdd513au),
                                               juce::Colour(0xfffca50au), juce::Colour(0xfffcffa4u)};

// Rejects a mask whose planes hold fewer values than its columns and rows call for, so that later
// reads by position stay inside both planes.
bool canRead(const ImageEngine::Mask* mask)
{
    if (mask == nullptr || mask->columns < 1 || mask->rows < 1)
        return false;
    // Widened before multiplying, so a large mask cannot overflow int.
    const auto cells = static_cast<size_t>(mask->columns) * static_cast<size_t>(mask->rows);
    return mask->left.size() >= cells && mask->right.size() >= cells;
}
} // namespace

// The parameters' atomics are looked up once here and then read directly on ticks and paints, with
// no search by name.
SpectrumPanel::SpectrumPanel(EditorConnection& owner, LiveSpectra& liveSpectra)
    : plugin(owner), spectra(liveSpectra),
      viewPills(owner.parameterState(), parameterId(Param::view), choiceTexts(Param::view), 22, 0, -1),
      viewValue(owner.parameterState().getRawParameterValue(parameterId(Param::view))),
      maskModeValue(owner.parameterState().getRawParameterValue(parameterId(Param::maskMode))),
      depthValue(owner.parameterState().getRawParameterValue(parameterId(Param::depth))),
      resolutionValue(owner.parameterState().getRawParameterValue(parameterId(Param::resolution)))
{
    addAndMakeVisible(viewPills);
    // Zero-filled bands would mean 0 dB, the top of the spectrum plot, so a paint before the first
    // tick would show full level.
    inputBands.fill(SpectrumAnalyser::floorDb);
    outputBands.fill(SpectrumAnalyser::floorDb);
}

int SpectrumPanel::currentView() const
{
    return viewValue != nullptr ? static_cast<int>(viewValue->load()) : eqCurveView;
}

double SpectrumPanel::sampleRate() const
{
    // A rate of 0 would make the bin width in maskCurveDb 0, and dividing a band's frequency by it
    // would give no finite bin.
    const auto rate = plugin.currentSampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

void SpectrumPanel::resized()
{
    // The header, the scales and the line names in the cached background are all placed by the
    // size that is changing.
    invalidateBackdrop();
    // Against the right edge, as every panel's header controls are.
    const auto pillsWidth = std::min(viewPills.rowWidth(), std::max(0, getWidth() - 2 * spectrumMargin));
    viewPills.setBounds(getWidth() - pillsWidth - spectrumMargin, 8, pillsWidth, 24);
    // The plot sits inside the panel's 12-pixel margin, clear of the level scale on the left and right, the
    // title row above and the frequency scale below.
    const auto inner = [](int size, int taken) { return std::max(0, size - taken); };
    // Each step stops at zero, so a tiny panel gives an empty plot and never a negative size. A
    // panel 711 wide gives 711 - 24 - 24 = 663, and the plot ends at 36 + 663 = 699, the margin's
    // 12 pixels from the edge.
    const auto w = inner(inner(getWidth(), 2 * spectrumMargin), levelScalesWidth);
    // A panel 174 high leaves 174 - 24 - 28 - 14 = 108 for the plot.
    const auto h =
        inner(inner(inner(getHeight(), 2 * spectrumMargin), spectrumTitleRowHeight), frequencyScaleHeight);
    plotArea = {plotLeft, plotTop, static_cast<float>(w), static_cast<float>(h)};
}

void SpectrumPanel::timerCallback()
{
    const auto view = currentView();
    if (view != backdropView)
    {
        backdropView = view; // each view has its own scales
        invalidateBackdrop();
    }
    shown.begin();
    // The view goes first because it is the one leading value changedBands is told of below: a
    // switch of view then counts as a change of the whole.
    shown.add(static_cast<float>(view));
    // Stays false outside the EQ Curve view. A paint that comes between the switch to that view
    // and its first tick then computes fresh curves instead of showing those from an earlier
    // visit.
    curvesTicked = false;
    if (view == spectrumView)
    {
        inputBands = spectra.input();
        outputBands = spectra.output();
        // In a plot 108 pixels high the levels are rounded to 0.5 * 84 / 108, about 0.39 dB,
        // before they are compared.
        shown.addLevels(inputBands, spectrumLevelAxisDb, plotArea.getHeight());
        shown.addLevels(outputBands, spectrumLevelAxisDb, plotArea.getHeight());
    }
    else if (view == spectrogramView)
    {
        outputBands = spectra.output();
        // The newest column so far, wrapping from 0 back to 479. It has to be worked out before
        // the push, which moves spectrogramColumn on.
        const auto previous = (spectrogramColumn + spectrogramWidth - 1) % spectrogramWidth;
        pushSpectrogramColumn();
        // Scrolling a picture whose columns are all alike changes nothing on screen.
        auto same = true;
        for (int y = 0; y < spectrogramHeight && same; ++y)
            same = spectrogram.getPixelAt(previous, y) ==
                   spectrogram.getPixelAt((previous + 1) % spectrogramWidth, y);
        // Counts the columns in a row that matched the one before them. A single different pixel
        // starts the count again.
        sameColumns = same ? sameColumns + 1 : 0;
        // Capped so that the list stops changing once the whole picture is uniform.
        shown.add(static_cast<float>(std::min(sameColumns, spectrogramWidth)));
        // Until then the column index, new on every tick, forces a repaint. At a count of 480 it
        // drops out, the shorter list causes one last repaint, and from 481 on the list stays {2,
        // 480} and nothing is asked for.
        if (sameColumns < spectrogramWidth)
            shown.add(static_cast<float>(spectrogramColumn));
    }
    else
    {
        curves = currentCurves();
        curvesTicked = true;
        for (const auto& curve : curves)
            shown.addAll(curve, ShownValues::levelStepDb);
    }
    // The spectrogram scrolls as a whole; the other views' lines move only where their bands changed.
    const auto change = shown.changedBands(
        view == spectrogramView ? std::numeric_limits<std::size_t>::max() : 1, SpectrumAnalyser::numBands);
    // For the spectrogram every value was declared leading, so any difference there is a change of
    // the whole. For the other views the values after the first are two runs of numBands levels,
    // and the change narrows to the bands that moved in either run.
    if (change.any)
    {
        ++repaintRequests;
        // Choosing between a member and a temporary yields a new array in both cases, which this
        // reference keeps alive to the end of the block.
        const auto& lines = view == eqCurveView ? curves : std::array<Bands, 2>{inputBands, outputBands};
        // Another view has other axis labels; within one view only the plot moves.
        if (view != shownView || change.whole)
        {
            lastRepaintArea = getLocalBounds();
        }
        else
        {
            // The strips have to use the same level axis as the drawing, or they would miss the
            // line.
            const auto yOfLevel = [this, view](float level)
            { return view == eqCurveView ? yForCurveLevel(level) : yForSpectrumLevel(level); };
            lastRepaintArea = LiveSpectra::plotStrips(
                plotArea, [this](int band) { return xOfBand(band); },
                [&](int band)
                {
                    // For both lines this spans the level last asked for and the new one, so the
                    // repaint clears the old stretch as well as drawing the new.
                    const auto b = static_cast<size_t>(band);
                    return LiveSpectra::pointRange(requestedLines[0][b], lines[0][b], yOfLevel)
                        .getUnionWith(LiveSpectra::pointRange(requestedLines[1][b], lines[1][b], yOfLevel));
                },
                change.lowBand, change.highBand);
        }
        // Only now, since the strips above needed the previous request's levels.
        requestedLines = lines;
        for (const auto& strip : lastRepaintArea)
            repaint(strip);
        // Starts at -1, which matches no view, so the first tick repaints the whole panel.
        shownView = view;
    }
}

std::array<SpectrumPanel::Bands, 2> SpectrumPanel::currentCurves() const
{
    // One snapshot and one scan position serve both planes, so the two curves belong together even
    // if a new mask is published meanwhile.
    const auto snapshot = plugin.maskSnapshot();
    const auto scan = plugin.editorFeed().scanPosition.load();
    const auto mode = maskModeValue != nullptr ? static_cast<int>(maskModeValue->load()) : MaskGain::gateMode;
    const auto depth = depthValue != nullptr ? depthValue->load() : 1.0f;
    const auto resolution = choiceCode<Resolution>(Param::resolution, resolutionValue->load());
    // The table holds powers of two: an order of 12 would give a frame of 4096.
    const auto frameSize = 1 << resolutionOrders[static_cast<size_t>(resolution)];
    return {maskCurveDb(snapshot.mask.get(), true, scan, mode, depth, frameSize),
            maskCurveDb(snapshot.mask.get(), false, scan, mode, depth, frameSize)};
}

juce::Colour SpectrumPanel::spectrogramColour(float levelDb)
{
    // Scales the level to a place along the five gaps between the six stops: -42 dB gives 0.5 * 5
    // = 2.5, halfway between the third and fourth colours. The limit of 0.9999 keeps the result
    // below 5, so stop + 1 still exists at 0 dB and above.
    const auto t = juce::jlimit(0.0f, 0.9999f, (levelDb + 84.0f) / 84.0f) * 5.0f;
    const auto stop = static_cast<size_t>(t);
    return infernoStops[stop].interpolatedWith(infernoStops[stop + 1], t - static_cast<float>(stop));
}

void SpectrumPanel::pushSpectrogramColumn()
{
    // Image rows count downwards, so band 0 lands in the bottom row. The picture has exactly one
    // row for each band.
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        spectrogram.setPixelAt(spectrogramColumn, spectrogramHeight - 1 - band,
                               spectrogramColour(outputBands[static_cast<size_t>(band)]));
    // After this step the index names the oldest column, the next to be overwritten, which is
    // where drawSpectrogram begins.
    spectrogramColumn = (spectrogramColumn + 1) % spectrogramWidth;
}

float SpectrumPanel::xForFrequency(double frequencyHz) const
{
    return plotArea.getX() +
           static_cast<float>(LogFrequencyAxis::proportionOf(frequencyHz)) * plotArea.getWidth();
}

float SpectrumPanel::yForFrequency(double frequencyHz) const
{
    // Measured up from the bottom, since y grows downwards.
    return plotArea.getBottom() -
           static_cast<float>(LogFrequencyAxis::proportionOf(frequencyHz)) * plotArea.getHeight();
}

float SpectrumPanel::yForCurveLevel(float levelDb) const
{
    // The axis covers 66 dB, from +30 at the top to -36 at the bottom, and levels beyond it stay
    // on the edge. In a plot 108 high, 0 dB lies 108 * 30 / 66, about 49 pixels, below the top.
    return plotArea.getY() - plotArea.getHeight() * (juce::jlimit(-36.0f, 30.0f, levelDb) - 30.0f) / 66.0f;
}

float SpectrumPanel::yForSpectrumLevel(float levelDb) const
{
    // Linear in dB: -42 lies at half height, and levels outside the axis stay on its edges.
    return plotArea.getBottom() -
           plotArea.getHeight() * (juce::jlimit(-spectrumLevelAxisDb, 0.0f, levelDb) + spectrumLevelAxisDb) /
               spectrumLevelAxisDb;
}

SpectrumPanel::Bands SpectrumPanel::maskCurveDb(const ImageEngine::Mask* mask, bool leftPlane,
                                                float scanPosition, int mode, float depth,
                                                int frameSize) const
{
    Bands levels{};
    // Checked once for all bands. An unreadable mask leaves each gain at 1, which comes out as 0
    // dB.
    const auto readable = canRead(mask);
    const MaskRowAxis rows(sampleRate());
    const auto binWidth = sampleRate() / static_cast<double>(frameSize);
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
    {
        auto gain = 1.0f;
        if (readable)
        {
            const auto& plane = leftPlane ? mask->left : mask->right;
            // Turns a bin into its frequency, that into a row of the mask, and the mask's value
            // there into a gain by the chosen mode and depth.
            const auto gainAtBin = [&](double bin)
            {
                const auto rowPosition = static_cast<float>(rows.positionOf(bin * binWidth));
                return MaskGain::forMode(
                    mode, ImageEngine::maskValueAt(*mask, plane, scanPosition, rowPosition), depth);
            };
            // At 44100 Hz with a frame of 4096 the bins lie about 10.77 Hz apart, so a band at
            // 1000 Hz falls at bin 92.88 and blends bins 92 and 93 with a fraction of 0.88.
            const auto bin = spectra.bandFrequency(band) / binWidth;
            const auto below = std::floor(bin);
            const auto fraction = static_cast<float>(bin - below);
            // Blends finished gains, not mask values: a mode need not be linear, and applying it
            // after the blend could give another curve.
            gain = ImageEngine::maskBlend(gainAtBin(below), gainAtBin(below + 1.0), fraction);
        }
        // A gain of 0 has no finite logarithm, so it takes the floor directly. A gain of 0.5 gives
        // about -6 dB, and 0.0005 would give -66 and is held at -60.
        levels[static_cast<size_t>(band)] =
            gain > 0.0f ? std::max(curveFloorDb, 20.0f * std::log10(gain)) : curveFloorDb;
    }
    return levels;
}

juce::Path SpectrumPanel::bandPath(const Bands& levels, bool curveAxis, std::pair<int, int> bands) const
{
    juce::Path path;
    // Both ends are included. A first band above the last gives an empty path.
    for (int band = bands.first; band <= bands.second; ++band)
    {
        const auto level = levels[static_cast<size_t>(band)];
        const juce::Point<float> point(xOfBand(band),
                                       curveAxis ? yForCurveLevel(level) : yForSpectrumLevel(level));
        if (band == bands.first)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
    }
    return path;
}

std::pair<int, int> SpectrumPanel::bandsShown(const juce::Graphics& g) const
{
    // A repaint of a strip draws only the stretch of the lines that crosses it.
    const auto clip = g.getClipBounds().toFloat();
    // The clip and xOfBand both use this panel's coordinates, so they compare directly.
    return LiveSpectra::bandsAcross(clip.getX(), clip.getRight(), [this](int band) { return xOfBand(band); });
}

std::vector<SpectrumPanel::SideLabel> SpectrumPanel::sideFrequencyLabels() const
{
    // Up the side, a label is left out when it would crowd the one below it.
    std::vector<SideLabel> labels;
    // Relies on the grid lines running from low to high frequency, so that the last label kept is
    // the one below.
    for (const auto& [frequency, label] : LogFrequencyAxis::gridLines)
    {
        // Centred on its frequency, and ending 7 pixels short of the plot: with the plot at 36 it
        // starts at 36 - 24 - 7 = 5.
        const juce::Rectangle<float> area(plotArea.getX() - sideLabelWidth - sideLabelGap,
                                          yForFrequency(frequency) - 6.0f, sideLabelWidth, 12.0f);
        // Compares with the last label kept, not the last one tried. At 12 pixels high and 3
        // apart, the centres of two kept labels are at least 15 pixels from each other.
        if (labels.empty() || labels.back().area.getY() - area.getBottom() >= sideLabelSpacing)
            labels.push_back({area, label});
    }
    return labels;
}

void SpectrumPanel::drawFrequencyLabels(juce::Graphics& g, bool horizontal) const
{
    const auto y0 = plotArea.getY();
    const auto h = plotArea.getHeight();
    g.setFont(makeUiFont(10.0f));
    if (!horizontal)
    {
        g.setColour(Palette::textDim);
        for (const auto& label : sideFrequencyLabels())
            g.drawText(label.text, label.area, juce::Justification::centredRight, false);
        return;
    }
    for (const auto& [frequency, label] : LogFrequencyAxis::gridLines)
    {
        const auto x = xForFrequency(frequency);
        g.setColour(Palette::outline);
        g.drawVerticalLine(static_cast<int>(x), y0, y0 + h);
        g.setColour(Palette::textDim);
        // The 2 pixels of gap and 12 of text fill the 14 that frequencyScaleHeight reserves below
        // the plot.
        g.drawText(label, juce::Rectangle<float>(x - 18.0f, y0 + h + 2.0f, 36.0f, 12.0f),
                   juce::Justification::centred, false);
    }
}

void SpectrumPanel::paintOverBackdrop(juce::Graphics& g)
{
    const auto view = currentView();

    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    // The same limit as in paintBackdrop, so lines are not drawn where the plot's ground and
    // scales were left out.
    if (w < 20.0f || h < 20.0f)
        return;

    juce::Graphics::ScopedSaveState state(g);
    // Keeps thick strokes and fills off the scales around the plot. The saved state above restores
    // the clip on return.
    g.reduceClipRegion(plotArea.toNearestInt());
    if (view == eqCurveView)
        drawEqCurve(g);
    else if (view == spectrumView)
        drawSpectra(g);
    else if (view == spectrogramView)
        drawSpectrogram(g);
}

void SpectrumPanel::paintBackdrop(juce::Graphics& g) const
{
    const auto view = currentView();
    drawSectionHeader(g, getLocalBounds().toFloat(), "VISUALIZER", {});

    const auto x0 = plotArea.getX();
    const auto y0 = plotArea.getY();
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    if (w < 20.0f || h < 20.0f)
        return;

    g.setColour(Palette::background);
    g.fillRoundedRectangle({x0 - 4.0f, y0 - 4.0f, w + 8.0f, h + 8.0f}, 6.0f);
    // The spectrogram has time across and frequency upwards, so its labels go up the side. The
    // other two views have frequency across.
    drawFrequencyLabels(g, view != spectrogramView);
    drawLineNames(g, view);

    if (view == eqCurveView || view == spectrumView)
    {
        g.setFont(makeUiFont(10.0f));
        // These levels have to lie inside the view's axis, as one beyond it would be clamped and
        // labelled at the edge.
        for (const auto level :
             view == eqCurveView ? std::vector<int>{-24, -12, 0, 12, 24} : std::vector<int>{0, -24, -48, -72})
        {
            const auto y = view == eqCurveView ? yForCurveLevel(static_cast<float>(level))
                                               : yForSpectrumLevel(static_cast<float>(level));
            // The EQ Curve view gets only its labels here, as drawEqCurve draws its level lines.
            if (view == spectrumView)
            {
                g.setColour(Palette::outline);
                g.drawHorizontalLine(static_cast<int>(y), x0, x0 + w);
            }
            g.setColour(Palette::textDim);
            // Ends 4 pixels left of the plot, where the rounded ground's border begins.
            g.drawText(levelLabel(level), juce::Rectangle<float>(x0 - 28.0f, y - 6.0f, 24.0f, 12.0f),
                       juce::Justification::centredRight, false);
        }
    }
}

void SpectrumPanel::drawEqCurve(juce::Graphics& g)
{
    const auto x0 = plotArea.getX();
    const auto w = plotArea.getWidth();

    // The same levels that paintBackdrop labels, so the two lists have to change together.
    for (const auto level : {-24, -12, 0, 12, 24})
    {
        g.setColour(level == 0 ? Palette::track : Palette::outline);
        g.drawHorizontalLine(static_cast<int>(yForCurveLevel(static_cast<float>(level))), x0, x0 + w);
    }

    // A display that has not ticked yet (an off-screen snapshot) draws the mask as it is now.
    const auto drawn = curvesTicked ? curves : currentCurves();
    // Found after the clip was cut to the plot, so a narrow strip builds short paths.
    const auto bands = bandsShown(g);
    // Drawn first, so that the left plane's fill and line lie over it.
    const auto right = bandPath(drawn[1], true, bands);
    g.setColour(Palette::withAlphaByte(Palette::orange, 204));
    g.strokePath(right, juce::PathStrokeType(2.0f));

    const auto left = bandPath(drawn[0], true, bands);
    const auto zeroY = yForCurveLevel(0.0f);
    // A copy, because the line itself is stroked below as an open path, without the fill's closing
    // edges.
    auto area = left;
    // Runs back along 0 dB, so a boost is filled below its curve and a cut above it.
    area.lineTo(xOfBand(bands.second), zeroY);
    area.lineTo(xOfBand(bands.first), zeroY);
    area.closeSubPath();
    g.setColour(Palette::withAlphaByte(Palette::cyan, 31));
    g.fillPath(area);
    g.setColour(Palette::cyan);
    g.strokePath(left, juce::PathStrokeType(2.0f));
}

std::vector<SpectrumPanel::LineName> SpectrumPanel::lineNames(int view)
{
    if (view == eqCurveView)
        return {{"LEFT", Palette::cyan}, {"RIGHT", Palette::orange}};
    if (view == spectrumView)
        return {{"INPUT", Palette::textDim}, {"OUTPUT", Palette::orange}};
    return {};
}

std::vector<juce::Rectangle<float>> SpectrumPanel::lineNameAreas(int view) const
{
    const auto font = legendFont();
    const auto names = lineNames(view);
    std::vector<juce::Rectangle<float>> areas;
    // Works leftwards from the pills, which have to be in place first, and so takes the last name
    // first.
    auto right = static_cast<float>(viewPills.getX()) - legendPillsGap;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        // The text's width is rounded up so that its last letter is not cut. A name 30 wide takes
        // 10 + 4 + 30 = 44, and the name before it ends 44 + 12 = 56 further left.
        const auto width = legendStroke + legendStrokeGap + std::ceil(uiTextWidth(font, name->text));
        // Inserted at the front, so the areas come out in the order of lineNames though they are
        // found in reverse. drawLineNames pairs the two by index.
        areas.insert(areas.begin(),
                     {right - width,
                      static_cast<float>(viewPills.getBounds().getCentreY()) - legendHeight / 2.0f, width,
                      legendHeight});
        right -= width + legendItemGap;
    }
    return areas;
}

juce::Rectangle<float> SpectrumPanel::legendArea() const
{
    juce::Rectangle<float> area;
    for (const auto& name : lineNameAreas(currentView()))
        area = area.isEmpty() ? name : area.getUnion(name);
    return area;
}

void SpectrumPanel::drawLineNames(juce::Graphics& g, int view) const
{
    g.setFont(legendFont());
    const auto names = lineNames(view);
    const auto areas = lineNameAreas(view);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto& area = areas[i];
        g.setColour(names[i].colour);
        g.fillRect(juce::Rectangle<float>(area.getX(), area.getCentreY() - 1.0f, legendStroke, 2.0f));
        g.drawText(names[i].text, area.withTrimmedLeft(legendStroke + legendStrokeGap),
                   juce::Justification::centredLeft, false);
    }
}

void SpectrumPanel::drawSpectra(juce::Graphics& g)
{
    const auto y0 = plotArea.getY();
    const auto h = plotArea.getHeight();

    const auto bands = bandsShown(g);
    // Only the filled input is closed down to the plot's bottom. The output stays an open line.
    auto input = bandPath(inputBands, false, bands);
    input.lineTo(xOfBand(bands.second), y0 + h);
    input.lineTo(xOfBand(bands.first), y0 + h);
    input.closeSubPath();
    // Fades over the plot's full height and not the clip's, so a repainted strip matches what
    // stands beside it.
    g.setGradientFill(juce::ColourGradient::vertical(Palette::withAlphaByte(Palette::textDim, 115), y0,
                                                     Palette::withAlphaByte(Palette::textDim, 13), y0 + h));
    g.fillPath(input);

    // Drawn after the input's fill, so the output line stays visible over it.
    g.setColour(Palette::orange);
    g.strokePath(bandPath(outputBands, false, bands), juce::PathStrokeType(1.6f));
}

void SpectrumPanel::drawSpectrogram(juce::Graphics& g)
{
    const auto x0 = plotArea.getX();
    const auto y0 = plotArea.getY();
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    const auto c = spectrogramColumn;
    // The oldest column (the one written next) goes to the left edge, the newest ends at the right.
    const auto split =
        x0 + static_cast<float>(spectrogramWidth - c) * w / static_cast<float>(spectrogramWidth);

    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    // Images are drawn with the context's current opacity, so what was set before must not fade
    // the picture.
    g.setOpacity(1.0f);
    // Columns c to 479 are the older part. With c at 120 they are 360 of 480 and take the left
    // three quarters of the plot, and columns 0 to 119 follow in the last quarter.
    g.drawImage(spectrogram.getClippedImage({c, 0, spectrogramWidth - c, spectrogramHeight}),
                {x0, y0, split - x0, h}, juce::RectanglePlacement::stretchToFit);
    // With c at 0 the first part is already the whole picture, and nothing is left to draw.
    if (c > 0)
        g.drawImage(spectrogram.getClippedImage({0, 0, c, spectrogramHeight}), {split, y0, x0 + w - split, h},
                    juce::RectanglePlacement::stretchToFit);
}
