/*
 * Lays out a row of paint controls and turns their settings into an ImageEngine::PaintTool. The
 * controls hold most of the state themselves and tool() reads them when asked; the ink is an index
 * that the swatches set. Command buttons change nothing here but call functions the owner sets,
 * and the owner says through setUndoable which of undo and redo are possible. Several lists are
 * matched by position with buttons or enums, so their order carries meaning.
 */
#include "PaintToolRow.h"

#include "Palette.h"
#include "UiFont.h"

namespace
{
constexpr int toolShapeRadioGroup = 0x7041;
constexpr int toolGroupGap = 6;
constexpr int toolSwatchSide = 16;
constexpr int toolSwatchGap = 3;
constexpr int toolArrowSide = 22;
constexpr int toolSizeWidth = 50;
constexpr int toolRepeatWidth = 96;
// With toolIntensityMinimum this limits how far resized() shrinks a short row: 96 - 74 = 22 px
// here and 60 - 36 = 24 px from the slider.
constexpr int toolRepeatMinimum = 74;
constexpr int toolIntensityWidth = 60;
constexpr int toolIntensityMinimum = 36;

// A curved arrow turning back to the left; mirrored, it points forward.
juce::Path toolArrow(bool back)
{
    juce::Path arc;
    // Angles are in radians, clockwise from the top: from -2.0, low on the left, over the top to
    // 1.6 on the right. The arrowhead sits at the start, near (4.5, 13.5).
    arc.addCentredArc(10.0f, 11.0f, 6.0f, 6.0f, 0.0f, -2.0f, 1.6f, true);
    juce::Path shape;
    juce::PathStrokeType(1.8f).createStrokedPath(shape, arc);
    const auto tip = arc.getPointAlongPath(0.0f);
    shape.addTriangle(tip.x - 4.0f, tip.y - 1.0f, tip.x + 3.0f, tip.y - 3.5f, tip.x + 1.5f, tip.y + 3.5f);
    // Flips about x = 10, the arc's centre, so the arrow stays in place while its tip moves from
    // 4.5 to 15.5.
    if (!back)
        shape.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, 10.0f, 0.0f));
    return shape;
}

// Each ink in the colour it paints at full intensity; the order of PaintInk.
const std::array<std::pair<const char*, juce::Colour>, 4> toolInks{
    {{"Left (red)", juce::Colour(0xffff3b30u)},
     {"Right (blue)", juce::Colour(0xff2f6bffu)},
     {"Both (green)", juce::Colour(0xff34d058u)},
     {"All (white)", juce::Colour(0xffffffffu)}}};

// Rounds up so a fractional width is not cut: 30.2 px of text gives 31 + 14 = 45, which leaves 2
// px beyond the insets.
int toolTextWidth(const juce::String& text)
{
    // The look and feel's button font, with its 6 px inset on each side.
    return static_cast<int>(std::ceil(uiTextWidth(makeUiFont(11.0f, juce::Font::bold), text))) + 14;
}
} // namespace

PaintToolRow::PaintToolRow()
    : undoButton("Undo", Palette::text, Palette::white, Palette::accent),
      redoButton("Redo", Palette::text, Palette::white, Palette::accent)
{
    const char* shapes[]{"Brush", "Line", "Rect"};
    const char* shapeTips[]{"Brush: paints where you drag (Shift-drag: a straight line)",
                            "Line: a straight line", "Rectangle: a filled block from corner to corner"};
    // Position decides the meaning: tool() reads button 1 as line, button 2 as rectangle, and
    // otherwise takes brush.
    for (size_t i = 0; i < shapeButtons.size(); ++i)
    {
        auto& button = shapeButtons[i];
        button.setButtonText(shapes[i]);
        button.setTooltip(shapeTips[i]);
        button.setComponentID("pill");
        button.setClickingTogglesState(true);
        button.setRadioGroupId(toolShapeRadioGroup);
        addAndMakeVisible(button);
    }
    // One has to start on; after that the radio group keeps one on, as clicking the chosen button
    // does not switch it off.
    shapeButtons[0].setToggleState(true, juce::dontSendNotification);

    // The ids run from 1 to 4 and are not the sizes: "4" has id 3. tool() reads the text instead,
    // so each item must stay a plain number.
    sizeBox.addItemList({"1", "2", "4", "8"}, 1);
    sizeBox.setSelectedId(1, juce::dontSendNotification);
    sizeBox.setTooltip("Brush size in cells");
    addAndMakeVisible(sizeBox);

    for (size_t i = 0; i < toolInks.size(); ++i)
    {
        const auto colour = toolInks[i].second;
        auto* swatch =
            inkButtons.add(new juce::ShapeButton(toolInks[i].first, colour, colour.brighter(0.2f), colour));
        juce::Path square;
        square.addRoundedRectangle(0.0f, 0.0f, 10.0f, 10.0f, 2.0f);
        swatch->setShape(square, false, true, false);
        swatch->setTooltip(juce::String("Ink: ") + toolInks[i].first);
        const auto index = static_cast<int>(i);
        // The row draws the ring round the chosen ink, not the swatch, so the row is what needs
        // repainting.
        swatch->onClick = [this, index]
        {
            ink = index;
            repaint();
        };
        addAndMakeVisible(swatch);
    }

    intensitySlider.setSliderStyle(juce::Slider::LinearHorizontal);
    intensitySlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    intensitySlider.setRange(0.0, 100.0, 1.0);
    intensitySlider.setValue(100.0, juce::dontSendNotification);
    intensitySlider.setTextValueSuffix(" %");
    intensitySlider.setPopupDisplayEnabled(true, true, nullptr, 2000);
    intensitySlider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent);
    intensitySlider.setTooltip("Intensity: how bright the ink is, the gain it plays");
    addAndMakeVisible(intensitySlider);

    // tool() casts an item's position to ImageEngine::PaintRepeat, so the order here has to match
    // that enum.
    repeatBox.addItemList({"No repeat", "Each beat", "Each 1/2 bar", "Each bar"}, 1);
    repeatBox.setSelectedId(1, juce::dontSendNotification);
    repeatBox.setTooltip("Repeat: copies each stroke to the same place in every beat, half bar or bar");
    addAndMakeVisible(repeatBox);

    mirrorButton.setClickingTogglesState(true);
    mirrorButton.setComponentID("pill");
    mirrorButton.setTooltip("Mirror: paints each stroke again mirrored about the cycle's middle");
    addAndMakeVisible(mirrorButton);

    const std::pair<juce::Button*, const char*> commands[]{
        {&clearButton, "Clear: paints the whole picture black"},
        {&invertButton, "Invert: swaps bright and dark"},
        {&newButton, "New: a black picture of its own"},
        {&undoButton, "Undo (Ctrl+Z)"},
        {&redoButton, "Redo (Ctrl+Shift+Z)"}};
    for (const auto& [button, tip] : commands)
    {
        button->setTooltip(tip);
        addAndMakeVisible(*button);
    }
    undoButton.setShape(toolArrow(true), false, true, false);
    redoButton.setShape(toolArrow(false), false, true, false);
    // Each command calls whatever the owner set at the time of the click.
    const std::pair<juce::Button*, std::function<void()> PaintToolRow::*> calls[]{
        {&clearButton, &PaintToolRow::onClear},
        {&invertButton, &PaintToolRow::onInvert},
        {&newButton, &PaintToolRow::onNew},
        {&undoButton, &PaintToolRow::onUndo},
        {&redoButton, &PaintToolRow::onRedo}};
    for (const auto& [button, call] : calls)
        button->onClick = [this, call = call]
        {
            // A command the owner has not set is an empty function, and calling one throws.
            if (this->*call)
                (this->*call)();
        };
    setUndoable(false, false);
}

void PaintToolRow::setUndoable(bool canUndo, bool canRedo)
{
    undoButton.setEnabled(canUndo);
    redoButton.setEnabled(canRedo);
    // A shape button draws the same when disabled: dim it by hand.
    undoButton.setAlpha(canUndo ? 1.0f : 0.35f);
    redoButton.setAlpha(canRedo ? 1.0f : 0.35f);
}

ImageEngine::PaintTool PaintToolRow::tool(double beatsPerCycle) const
{
    ImageEngine::PaintTool chosen;
    chosen.shape = shapeButtons[1].getToggleState()   ? ImageEngine::PaintShape::line
                   : shapeButtons[2].getToggleState() ? ImageEngine::PaintShape::rectangle
                                                      : ImageEngine::PaintShape::brush;
    chosen.size = sizeBox.getText().getIntValue();
    chosen.ink = static_cast<ImageEngine::PaintInk>(ink);
    chosen.intensity = static_cast<float>(intensitySlider.getValue() / 100.0);
    // With nothing selected the index is -1, which becomes 0, the first item.
    const auto repeat = static_cast<ImageEngine::PaintRepeat>(std::max(0, repeatBox.getSelectedItemIndex()));
    chosen.repeatPeriod = ImageEngine::repeatColumns(repeat, beatsPerCycle);
    chosen.mirror = mirrorButton.getToggleState();
    return chosen;
}

void PaintToolRow::resized()
{
    // Left to right, each control as wide as its text needs. When the row is short the intensity slider and
    // the repeat box give up width first; what still does not fit is cut at the right.
    const auto h = getHeight();
    // Adds up the widths and gaps of the place() calls below, so the two must change together.
    // Each text button counts 2 px after it; toolGroupGap - 2 then widens a group's last gap to 6.
    int natural = 0;
    for (const auto& button : shapeButtons)
        natural += toolTextWidth(button.getButtonText()) + 2;
    natural += toolGroupGap - 2 + toolSizeWidth + toolGroupGap + 4 * toolSwatchSide + 3 * toolSwatchGap +
               toolGroupGap + toolIntensityWidth + toolGroupGap + toolRepeatWidth + toolGroupGap +
               toolTextWidth(mirrorButton.getButtonText()) + toolGroupGap;
    for (auto* button : {&clearButton, &invertButton, &newButton})
        natural += toolTextWidth(button->getButtonText()) + 2;
    natural += toolGroupGap - 2 + 2 * toolArrowSide + 2;
    const auto shortBy = std::max(0, natural - getWidth());
    // The slider gives up half the shortage and the box the rest, each down to its minimum. Short
    // by 20, they become 50 and 86. Short by 60, they stop at 36 and 74, and the remaining 14 px
    // are cut.
    const auto intensity = std::max(toolIntensityMinimum, toolIntensityWidth - shortBy / 2);
    const auto repeat =
        std::max(toolRepeatMinimum, toolRepeatWidth - (shortBy - (toolIntensityWidth - intensity)));

    auto x = 0;
    const auto place = [&x, h, this](juce::Component& c, int width, int gapAfter, int height)
    {
        // Limits a control to the room left. In a row 300 wide, a 22 px button at x = 290 gets 10;
        // the next starts at 302 and gets 0, not a negative width.
        const auto w = juce::jlimit(0, std::max(0, getWidth() - x), width);
        c.setBounds(x, (h - height) / 2, w, height);
        x += w + gapAfter;
    };
    for (size_t i = 0; i < shapeButtons.size(); ++i)
        place(shapeButtons[i], toolTextWidth(shapeButtons[i].getButtonText()),
              i + 1 == shapeButtons.size() ? toolGroupGap : 2, h);
    place(sizeBox, toolSizeWidth, toolGroupGap, h);
    for (int i = 0; i < inkButtons.size(); ++i)
        place(*inkButtons[i], toolSwatchSide, i + 1 == inkButtons.size() ? toolGroupGap : toolSwatchGap,
              toolSwatchSide);
    place(intensitySlider, intensity, toolGroupGap, h);
    place(repeatBox, repeat, toolGroupGap, h);
    place(mirrorButton, toolTextWidth(mirrorButton.getButtonText()), toolGroupGap, h);
    for (auto* button : {&clearButton, &invertButton, &newButton})
        place(*button, toolTextWidth(button->getButtonText()), button == &newButton ? toolGroupGap : 2, h);
    place(undoButton, toolArrowSide, 2, h);
    place(redoButton, toolArrowSide, 0, h);
}

void PaintToolRow::paintOverChildren(juce::Graphics& g)
{
    // The chosen ink carries a ring.
    if (auto* swatch = inkButtons[ink])
    {
        g.setColour(Palette::accent);
        g.drawRoundedRectangle(swatch->getBounds().toFloat().expanded(1.5f), 3.5f, 1.5f);
    }
}
