/*
 * Draws the summed response of the EQ nodes over the live output spectrum and lets the mouse edit
 * the nodes. Mouse handlers write to the parameters; timerCallback compares the parameters'
 * current values and the spectrum with what it last saw and requests repaints; painting then reads
 * the same values. The grid and scales are painted as a backdrop, apart from the moving parts.
 * plotArea, set in resized, is the shared basis for drawing and hit testing, and selectedNode and
 * dragNode carry the mouse state between events.
 */
#include "EqDisplay.h"

#include "LogFrequencyAxis.h"
#include "Palette.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "core/Parameters.h"
#include "core/EditorConnection.h"
#include "dsp/EqCoefficients.h"

#include <cmath>

namespace
{
using LogFrequencyAxis::highestHz;
using LogFrequencyAxis::lowestHz;
// The radius of the 16-pixel disc, so a handle at the plot's edge keeps its disc inside.
constexpr float handleMargin = 8.0f;
// Nearly twice the disc's radius, so a press close beside a handle still takes it.
constexpr float hitRadius = 15.0f;
constexpr float selectedAdvantage = 2.0f;
// Short of the axis's 18 dB, so a drag stops before the handle reaches the plot's top or bottom on
// a plot of ordinary height.
constexpr float dragGainLimitDb = 15.0f;
// The output spectrum's own level scale: 0 dB at the plot's top, this far down at its bottom.
constexpr float eqSpectrumAxisDb = 84.0f;
// The gain scale sits right of the plot, where neither the spectrum nor the curve can reach it; the handles'
// glow ends short of its labels.
constexpr int gainScaleWidth = 26;
// The glow's radius is 13 and a handle's centre stays 8 inside the plot, so the glow reaches 5
// past the right edge; 6 clears it.
constexpr float gainLabelGap = 6.0f;
constexpr float scaleFontHeight = 10.0f;

// Clamp that stays defined when a tiny plot makes the bounds cross.
float clampTo(float value, float low, float high)
{
    // The low bound wins when they cross: a plot 10 wide starting at 2 gives bounds of 10 and 4,
    // and the result is 10.
    return std::max(low, std::min(value, high));
}
} // namespace

// Looks up the parameters' atomic values once, so the timer and painting can read them without
// searching by ID. An unknown ID gives null, which the readers check for.
EqDisplay::EqDisplay(EditorConnection& owner, LiveSpectra& liveSpectra) : plugin(owner), spectra(liveSpectra)
{
    // Until the first timer tick the spectrum is drawn at the floor level.
    outputBands.fill(SpectrumAnalyser::floorDb);
    for (size_t n = 0; n < numNodes; ++n)
    {
        frequencyValues[n] = plugin.parameterState().getRawParameterValue(eqFrequencyIds[n]);
        qValues[n] = plugin.parameterState().getRawParameterValue(eqQIds[n]);
        gainValues[n] = plugin.parameterState().getRawParameterValue(eqGainIds[n]);
        // A node with an empty mode ID is not looked up; nodeMode takes a null pointer as a bell.
        if (juce::String(eqModeIds[n]).isNotEmpty())
            modeValues[n] = plugin.parameterState().getRawParameterValue(eqModeIds[n]);
    }
}

void EqDisplay::resized()
{
    // The grid and labels are placed from plotArea, so the painted backdrop is out of date once
    // the size changes.
    invalidateBackdrop();
    const auto w = std::max(0, getWidth() - 4 - gainScaleWidth);
    // The 14 pixels hold the frequency labels. At a height of 200 the plot is 182 high and spans 2
    // to 184, and the labels take 185 to 197.
    const auto h = std::max(0, std::max(0, getHeight() - 14) - 4);
    plotArea = {2.0f, 2.0f, static_cast<float>(w), static_cast<float>(h)};
}

void EqDisplay::timerCallback()
{
    outputBands = spectra.output();
    // Everything the picture is drawn from besides the mouse, whose handlers repaint themselves.
    shown.begin();
    // A null pointer adds 0 instead of being skipped, so the values keep their positions from one
    // tick to the next.
    for (const auto& values : {frequencyValues, qValues, gainValues, modeValues})
        for (const auto* value : values)
            shown.add(value != nullptr ? value->load() : 0.0f);
    // Marks where the settings end and the band levels begin. The levels must therefore be added
    // last, or a spectrum change could not be told from a moved node.
    const auto settings = shown.size();
    shown.addLevels(outputBands, eqSpectrumAxisDb, plotArea.getHeight());
    // A node moved redraws the curve; a spectrum that moved only where it did.
    if (const auto change = shown.changedBands(settings, SpectrumAnalyser::numBands); change.any)
    {
        ++repaintRequests;
        const auto yOfLevel = [this](float level) { return yForSpectrumLevel(level); };
        lastRepaintArea = change.whole ? juce::RectangleList<int>(getLocalBounds())
                                       : LiveSpectra::plotStrips(
                                             plotArea, [this](int band) { return xOfBand(band); },
                                             [this, &yOfLevel](int band)
                                             {
                                                 // The strip covers the levels of the last request as
                                                 // well as the new ones, so the old line is erased
                                                 // where the new one is drawn.
                                                 const auto b = static_cast<size_t>(band);
                                                 return LiveSpectra::pointRange(requestedBands[b],
                                                                                outputBands[b], yOfLevel);
                                             },
                                             change.lowBand, change.highBand);
        // Updated after the strips are built, since they still need the previous levels, and left
        // alone on ticks that request nothing.
        requestedBands = outputBands;
        for (const auto& strip : lastRepaintArea)
            repaint(strip);
    }
}

// The fallback lets the response be computed while the plug-in reports no positive rate.
double EqDisplay::sampleRate() const
{
    const auto rate = plugin.currentSampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

int EqDisplay::nodeMode(int node) const
{
    const auto* value = modeValues[static_cast<size_t>(node)];
    return value != nullptr ? static_cast<int>(value->load()) : EqMode::bell;
}

float EqDisplay::xForFrequency(double frequencyHz) const
{
    return plotArea.getX() +
           static_cast<float>(LogFrequencyAxis::proportionOf(frequencyHz)) * plotArea.getWidth();
}

// Maps +18 dB to the plot's top and -18 dB to its bottom. With the top at 2 and a height of 180,
// +12 dB lands at 32 and 0 dB at 92. A summed curve beyond 18 dB runs flat along the edge.
// mouseDrag holds the inverse of this formula, so the two must change together.
float EqDisplay::yForGain(double gainDb) const
{
    const auto g = static_cast<float>(juce::jlimit(-18.0, 18.0, gainDb));
    return plotArea.getY() - plotArea.getHeight() * (g - 18.0f) / 36.0f;
}

juce::Rectangle<float> EqDisplay::gainLabelArea(int gainDb) const
{
    const auto y = yForGain(gainDb);
    const auto left = plotArea.getRight() + gainLabelGap;
    return {left, y - 6.0f, static_cast<float>(getWidth()) - 2.0f - left, 12.0f};
}

// With a plot from 2 to 170, -42 dB is half of the 84 dB scale and lands at 86. Levels outside the
// scale stay on the edge.
float EqDisplay::yForSpectrumLevel(float levelDb) const
{
    const auto level = juce::jlimit(-eqSpectrumAxisDb, 0.0f, levelDb);
    return plotArea.getBottom() - plotArea.getHeight() * (level + eqSpectrumAxisDb) / eqSpectrumAxisDb;
}

// The handle sits at the node's own gain, not on the summed curve, so it can stand off the line
// where nodes overlap. Painting and hit testing both use this point, which keeps what is seen and
// what can be grabbed together.
juce::Point<float> EqDisplay::handleCentre(int node) const
{
    const auto n = static_cast<size_t>(node);
    const auto frequency =
        static_cast<double>(frequencyValues[n] != nullptr ? frequencyValues[n]->load() : 1000.0f);
    const auto mode = nodeMode(node);
    const auto gain = mode == EqMode::bell && gainValues[n] != nullptr ? gainValues[n]->load() : 0.0f;
    return {
        clampTo(xForFrequency(frequency), plotArea.getX() + handleMargin, plotArea.getRight() - handleMargin),
        clampTo(yForGain(gain), plotArea.getY() + handleMargin, plotArea.getBottom() - handleMargin)};
}

// Rebuilds the shapes when an input differs from the last build and otherwise returns the stored
// ones. The plot must have a width above zero, which paintOverBackdrop ensures by returning early
// below 20. The reference points to a member that the next rebuild overwrites.
const EqDisplay::ResponseShapes& EqDisplay::responseCurve()
{
    // The cache key: whatever else comes to affect the curve must be added here, or an outdated
    // curve stays on screen.
    std::vector<double> madeFor{plotArea.getX(), plotArea.getY(), plotArea.getWidth(), plotArea.getHeight(),
                                sampleRate()};
    for (const auto& values : {frequencyValues, qValues, gainValues, modeValues})
        for (const auto* value : values)
            madeFor.push_back(value != nullptr ? value->load() : 0.0);
    if (madeFor == responseMadeFor)
        return response;
    responseMadeFor = std::move(madeFor);

    const auto x0 = plotArea.getX();
    const auto w = plotArea.getWidth();
    // About one point per two pixels: a plot 370 wide gets 185 segments. Very narrow plots still
    // get 8.
    const auto segments = std::max(8, static_cast<int>(w / 2.0f));
    juce::Path line;
    for (int i = 0; i <= segments; ++i)
    {
        const auto x = x0 + static_cast<float>(i) * w / static_cast<float>(segments);
        const auto frequency = juce::jlimit(lowestHz, highestHz,
                                            LogFrequencyAxis::frequencyAt(static_cast<double>((x - x0) / w)));
        const juce::Point<float> point(x, yForGain(responseDb(frequency)));
        if (i == 0)
            line.startNewSubPath(point);
        else
            line.lineTo(point);
    }
    const auto zeroY = yForGain(0.0);
    // The line is closed along 0 dB instead of the plot's bottom, so boosts fill downwards to that
    // line and cuts fill upwards to it.
    response.area = line;
    response.area.lineTo(x0 + w, zeroY);
    response.area.lineTo(x0, zeroY);
    response.area.closeSubPath();
    // Stroking is most of the cost of drawing the curve, and repaints of the moving spectrum redraw it.
    juce::PathStrokeType(2.0f).createStrokedPath(response.outline, line);
    return response;
}

// Adding decibels equals multiplying the magnitudes of filters in series: 2 and 0.5 give about +6
// and -6 dB, which sum to 0.
double EqDisplay::responseDb(double frequencyHz) const
{
    const auto rate = sampleRate();
    double level = 0.0;
    for (int node = 0; node < numNodes; ++node)
    {
        const auto n = static_cast<size_t>(node);
        if (frequencyValues[n] == nullptr || qValues[n] == nullptr || gainValues[n] == nullptr)
            continue;
        EqNodeParams params;
        params.mode = nodeMode(node);
        params.frequencyHz = frequencyValues[n]->load();
        params.q = qValues[n]->load();
        params.gainDb = gainValues[n]->load();
        // The floor of 1.0e-6 is -120 dB and keeps the logarithm finite where a filter's magnitude
        // reaches zero.
        level += 20.0 * std::log10(std::max(eqNodeMagnitude(params, frequencyHz, rate), 1.0e-6));
    }
    return level;
}

// Returns the nearest node within reach, or -1. The selected node's distance counts 2 less, so
// between two handles both 10 away it wins with 8, and it can be hit from almost 17 away. Other
// ties go to the lower index, as the comparison is strict.
int EqDisplay::hitTestNode(juce::Point<float> point) const
{
    int best = -1;
    auto bestDistance = hitRadius;
    for (int node = 0; node < numNodes; ++node)
    {
        auto distance = handleCentre(node).getDistanceFrom(point);
        if (node == selectedNode)
            distance -= selectedAdvantage;
        if (distance < bestDistance)
        {
            best = node;
            bestDistance = distance;
        }
    }
    return best;
}

// Null for an empty or unknown ID, which turns the setters and gestures below into no-ops for a
// node lacking that parameter.
juce::RangedAudioParameter* EqDisplay::parameter(const juce::String& parameterId) const
{
    return parameterId.isEmpty() ? nullptr : plugin.parameterState().getParameter(parameterId);
}

// Opens no gesture itself: it is for use between mouseDown and mouseUp, which begin and end one.
// Single edits go through setWithGesture.
void EqDisplay::setNodeParameter(const juce::String& parameterId, float value)
{
    if (auto* p = parameter(parameterId))
        p->setValueNotifyingHost(p->convertTo0to1(value));
}

void EqDisplay::setWithGesture(const juce::String& parameterId, float value)
{
    if (auto* p = parameter(parameterId))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost(p->convertTo0to1(value));
        p->endChangeGesture();
    }
}

// Selects from outside and does not call onNodeSelected, so a listener that answers by calling
// this cannot start a loop. An index out of range is clamped.
void EqDisplay::setSelectedNode(int node)
{
    selectedNode = juce::jlimit(0, numNodes - 1, node);
    repaint();
}

void EqDisplay::selectNode(int node)
{
    if (node == selectedNode)
        return;
    // Set before the callback runs, so a listener that asks for the selection gets the new node.
    selectedNode = node;
    if (onNodeSelected)
        onNodeSelected();
    repaint();
}

void EqDisplay::mouseMove(const juce::MouseEvent& event)
{
    setMouseCursor(hitTestNode(event.position) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                    : juce::MouseCursor::NormalCursor);
}

void EqDisplay::mouseDown(const juce::MouseEvent& event)
{
    const auto node = hitTestNode(event.position);
    if (node < 0)
        return;
    selectNode(node);
    // From here until mouseUp the drag belongs to this node, even if the pointer passes over
    // another handle.
    dragNode = node;
    // One undoable step per parameter for the whole drag.
    for (const auto* id : {eqFrequencyIds[static_cast<size_t>(node)], eqGainIds[static_cast<size_t>(node)]})
        if (auto* p = parameter(id))
            p->beginChangeGesture();
    repaint();
}

// Sets the node to the pointer's position rather than moving it by an offset, so a handle pressed
// off centre jumps to the pointer on the first drag. There is no repaint here: the timer notices
// the changed values.
void EqDisplay::mouseDrag(const juce::MouseEvent& event)
{
    // Both sizes are divisors below.
    if (dragNode < 0 || plotArea.getWidth() <= 0.0f || plotArea.getHeight() <= 0.0f)
        return;
    const auto n = static_cast<size_t>(dragNode);
    const auto x = juce::jlimit(plotArea.getX(), plotArea.getRight(), event.position.x);
    const auto frequency = juce::jlimit(
        lowestHz, highestHz,
        LogFrequencyAxis::frequencyAt(static_cast<double>((x - plotArea.getX()) / plotArea.getWidth())));
    setNodeParameter(eqFrequencyIds[n], static_cast<float>(frequency));

    // Filters without gain keep their handle on the 0 dB line.
    if (nodeMode(dragNode) != EqMode::bell)
        return;
    // The inverse of yForGain. With the top at 2 and a height of 180, y = 47 gives 18 - 45 * 36 /
    // 180 = 9 dB; the top edge gives 18, which is limited to 15.
    const auto gain =
        juce::jlimit(-dragGainLimitDb, dragGainLimitDb,
                     18.0f - (event.position.y - plotArea.getY()) * 36.0f / plotArea.getHeight());
    setNodeParameter(eqGainIds[n], gain);
}

void EqDisplay::mouseUp(const juce::MouseEvent&)
{
    if (dragNode < 0)
        return;
    const auto n = static_cast<size_t>(dragNode);
    // The same two parameters that mouseDown began, whether or not the drag changed them, so
    // begins and ends stay paired. This must run before dragNode is cleared.
    for (const auto* id : {eqFrequencyIds[n], eqGainIds[n]})
        if (auto* p = parameter(id))
            p->endChangeGesture();
    dragNode = -1;
    repaint();
}

void EqDisplay::mouseDoubleClick(const juce::MouseEvent& event)
{
    const auto node = hitTestNode(event.position);
    if (node < 0)
        return;
    selectNode(node);
    // Sets the gain to 0 dB as one complete gesture, whatever the node's mode.
    setWithGesture(eqGainIds[static_cast<size_t>(node)], 0.0f);
}

// Changes Q of the node under the pointer, or of the selected one when none is hit. Each event is
// a gesture of its own.
void EqDisplay::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto node = hitTestNode(event.position);
    if (node < 0)
        node = selectedNode;
    const auto n = static_cast<size_t>(node);
    if (qValues[n] == nullptr)
        return;
    // Some systems turn a wheel movement sideways while a modifier is held, so deltaX stands in
    // when deltaY is zero.
    const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX;
    const auto step = wheel.isReversed ? -0.8f : 0.8f;
    // Multiplies instead of adding, so a step feels alike at low and high Q and an equal step back
    // undoes it, limits aside. A delta of 0.25 gives exp(0.2), taking Q from 1 to about 1.22.
    const auto q = juce::jlimit(0.3f, 10.0f, qValues[n]->load() * std::exp(step * delta));
    setWithGesture(eqQIds[n], q);
}

void EqDisplay::paintBackdrop(juce::Graphics& g) const
{
    g.setColour(Palette::background);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
    if (plotArea.getWidth() < 20.0f)
        return;

    g.setFont(makeUiFont(9.5f));
    for (const auto& [frequency, label] : LogFrequencyAxis::gridLines)
    {
        const auto x = xForFrequency(frequency);
        g.setColour(Palette::outline);
        g.drawVerticalLine(static_cast<int>(x), plotArea.getY(), plotArea.getBottom());
        g.setColour(Palette::textDim);
        g.drawText(label, juce::Rectangle<float>(x - 16.0f, plotArea.getBottom() + 1.0f, 32.0f, 12.0f),
                   juce::Justification::centred, false);
    }

    for (const auto gainDb : {-12, 0, 12})
    {
        const auto y = yForGain(gainDb);
        g.setColour(gainDb == 0 ? Palette::track : Palette::outline);
        g.drawHorizontalLine(static_cast<int>(y), plotArea.getX(), plotArea.getRight());
    }
    g.setFont(makeUiFont(scaleFontHeight));
    g.setColour(Palette::textDim);
    for (const auto gainDb : {-12, 0, 12})
        g.drawText(levelLabel(gainDb, true), gainLabelArea(gainDb), juce::Justification::centredRight, false);
}

// The order sets what lies on top: spectrum, response, handles, then the drag readout.
void EqDisplay::paintOverBackdrop(juce::Graphics& g)
{
    const auto x0 = plotArea.getX();
    const auto y0 = plotArea.getY();
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    if (w < 20.0f)
        return;

    {
        // Limits the clip to this block; the handles' glow and outline may reach beyond the plot
        // and must not be cut.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(plotArea.toNearestInt());
        // A repaint of a strip draws only the stretch of the line that crosses it.
        const auto clip = g.getClipBounds().toFloat();
        const auto [first, last] = LiveSpectra::bandsAcross(clip.getX(), clip.getRight(),
                                                            [this](int band) { return xOfBand(band); });
        juce::Path spectrum;
        for (int j = first; j <= last; ++j)
        {
            const juce::Point<float> point(xOfBand(j),
                                           yForSpectrumLevel(outputBands[static_cast<size_t>(j)]));
            if (j == first)
                spectrum.startNewSubPath(point);
            else
                spectrum.lineTo(point);
        }
        auto area = spectrum;
        area.lineTo(xOfBand(last), y0 + h);
        area.lineTo(xOfBand(first), y0 + h);
        area.closeSubPath();
        // The gradient is anchored to the plot, not to the repainted strip, so neighbouring strips
        // match in colour.
        g.setGradientFill(juce::ColourGradient::vertical(Palette::textDim.withAlpha(0.4f), y0,
                                                         Palette::textDim.withAlpha(0.04f), y0 + h));
        g.fillPath(area);
        g.setColour(Palette::text.withAlpha(0.45f));
        g.strokePath(spectrum, juce::PathStrokeType(1.0f));
    }

    const auto& shapes = responseCurve();
    g.setColour(Palette::withAlphaByte(Palette::accent, 41));
    g.fillPath(shapes.area);
    g.setColour(Palette::accent.brighter(0.35f));
    g.fillPath(shapes.outline);

    const auto numberFont = makeUiFont(10.0f, juce::Font::bold);
    for (int node = 0; node < numNodes; ++node)
    {
        const auto centre = handleCentre(node);
        // The box is 28 wide to cover the 26-pixel glow with a pixel to spare on each side;
        // handles outside the repainted region are skipped.
        if (!g.clipRegionIntersects(
                juce::Rectangle<float>(28.0f, 28.0f).withCentre(centre).getSmallestIntegerContainer()))
            continue;
        const auto selected = node == selectedNode;
        if (selected)
        {
            g.setColour(Palette::withAlphaByte(Palette::accent, 64));
            g.fillEllipse(juce::Rectangle<float>(26.0f, 26.0f).withCentre(centre));
        }
        const auto disc = juce::Rectangle<float>(16.0f, 16.0f).withCentre(centre);
        g.setColour(selected ? Palette::accent : Palette::raised.brighter(0.1f));
        g.fillEllipse(disc);
        g.setColour(selected ? Palette::accent.brighter(0.6f) : Palette::text);
        g.drawEllipse(disc, 1.6f);
        g.setColour(selected ? juce::Colour(0xff1a0c07u) : Palette::text);
        g.setFont(numberFont);
        g.drawText(juce::String(node + 1), disc, juce::Justification::centred, false);
    }

    if (dragNode >= 0)
    {
        g.setColour(Palette::text);
        g.setFont(makeUiFont(11.0f, juce::Font::bold));
        g.drawText(getReadoutText(), juce::Rectangle<float>(x0 + 8.0f, y0 + 4.0f, w - 16.0f, h - 8.0f),
                   juce::Justification::topLeft, false);
    }
}

// Empty unless a drag is under way. A bell adds its gain with one decimal, such as "+3.0 dB"; the
// plus is added here, while a minus comes from the number itself.
juce::String EqDisplay::getReadoutText() const
{
    if (dragNode < 0)
        return {};
    const auto n = static_cast<size_t>(dragNode);
    auto text = formatParameterValue(ValueFormat::Hertz,
                                     frequencyValues[n] != nullptr ? frequencyValues[n]->load() : 0.0f);
    if (nodeMode(dragNode) == EqMode::bell && gainValues[n] != nullptr)
    {
        const auto gain = gainValues[n]->load();
        text << "   " << (gain >= 0.0f ? "+" : "") << juce::String(gain, 1) << " dB";
    }
    return text;
}
