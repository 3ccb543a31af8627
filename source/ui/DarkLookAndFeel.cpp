/*
 * Styles the editor's controls: a colour table set at construction serves the framework's own
 * drawing, while the overrides paint buttons, toggles, horizontal sliders, knobs and file rows by
 * hand. The painters take their state from the component and the flags JUCE passes; only knobs
 * keep something between calls. A knob is stacked from the bottom up: a cached layer with shadow
 * and track, the value arc, a cached cap, then the pointer. Knobs of equal size, state and angles
 * share their cached layers in knobBodies, so whatever belongs to one knob alone has to be drawn
 * outside them.
 */
#include "DarkLookAndFeel.h"

#include "Palette.h"
#include "UiFont.h"

#include <cmath>

namespace
{
const juce::String ellipsis = juce::String::fromUTF8("\xe2\x80\xa6");

// Angles run clockwise from the top, as in JUCE's arcs: 0 is straight above the centre, a quarter
// turn is to its right. That keeps the knob's pointer in line with the end of its value arc.
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // The rounded caps reach half the width beyond both from and to.
    g.strokePath(arc,
                 juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

DarkLookAndFeel::DarkLookAndFeel()
{
    using juce::Colour;
    const Colour clear(0x00000000u);
    // Ids left out of this table keep the colours the LookAndFeel_V4 constructor has already given
    // them.
    const std::pair<int, Colour> scheme[] = {
        {juce::Slider::textBoxTextColourId, Palette::text},
        {juce::Slider::textBoxOutlineColourId, clear},
        {juce::Slider::textBoxBackgroundColourId, clear},
        {juce::Slider::textBoxHighlightColourId, Palette::withAlphaByte(Palette::textDim, 0x66)},
        {juce::Slider::rotarySliderOutlineColourId, Palette::track},
        {juce::Label::textColourId, Palette::textDim},
        {juce::TextEditor::backgroundColourId, Palette::panel},
        {juce::TextEditor::textColourId, Palette::text},
        {juce::TextEditor::outlineColourId, Palette::outline},
        {juce::CaretComponent::caretColourId, Palette::text},
        {juce::Slider::thumbColourId, Palette::cyan},
        {juce::Slider::trackColourId, Palette::withAlphaByte(Palette::cyan, 0x99)},
        {juce::Slider::backgroundColourId, Palette::track},
        {juce::TextEditor::focusedOutlineColourId, Palette::cyan},
        {juce::TextEditor::highlightColourId, Palette::withAlphaByte(Palette::cyan, 0x4c)},
        {juce::ComboBox::backgroundColourId, Palette::panel},
        {juce::ComboBox::textColourId, Palette::text},
        {juce::ComboBox::outlineColourId, Palette::outline},
        {juce::ComboBox::arrowColourId, Palette::textDim},
        {juce::PopupMenu::backgroundColourId, Palette::panel},
        {juce::PopupMenu::textColourId, Palette::text},
        {juce::PopupMenu::highlightedBackgroundColourId, Palette::outline},
        {juce::PopupMenu::highlightedTextColourId, Palette::text},
        {juce::AlertWindow::backgroundColourId, Palette::panel},
        {juce::AlertWindow::textColourId, Palette::text},
        {juce::AlertWindow::outlineColourId, Palette::outline},
        // JUCE's file dialog, where the desktop has none of its own.
        {juce::ResizableWindow::backgroundColourId, Palette::panel},
        {juce::FileChooserDialogBox::titleTextColourId, Palette::text},
        {juce::ListBox::backgroundColourId, Palette::background},
        {juce::ListBox::outlineColourId, Palette::outline},
        {juce::ListBox::textColourId, Palette::text},
        {juce::DirectoryContentsDisplayComponent::highlightColourId, Palette::outline},
        {juce::DirectoryContentsDisplayComponent::textColourId, Palette::text},
        {juce::DirectoryContentsDisplayComponent::highlightedTextColourId, Palette::text},
        {juce::FileBrowserComponent::currentPathBoxBackgroundColourId, Palette::panel},
        {juce::FileBrowserComponent::currentPathBoxTextColourId, Palette::text},
        {juce::FileBrowserComponent::currentPathBoxArrowColourId, Palette::textDim},
        {juce::FileBrowserComponent::filenameBoxBackgroundColourId, Palette::panel},
        {juce::FileBrowserComponent::filenameBoxTextColourId, Palette::text},
        {juce::ScrollBar::thumbColourId, Palette::track.brighter(0.3f)},
    };
    for (const auto& [id, colour] : scheme)
        setColour(id, colour);
}

void DarkLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                         const juce::String& filename, juce::Image* icon,
                                         const juce::String& fileSizeDescription,
                                         const juce::String& fileTimeDescription, bool isDirectory,
                                         bool isItemSelected, int,
                                         juce::DirectoryContentsDisplayComponent& list)
{
    // The framework draws the size and date in a fixed dark grey, which a dark list swallows.
    auto* listComponent = dynamic_cast<juce::Component*>(&list);
    // Asking the list first lets a colour set on that one list win over this look's table; the
    // look answers itself only if the list is no component.
    const auto colour = [this, listComponent](int id)
    { return listComponent != nullptr ? listComponent->findColour(id) : findColour(id); };
    using Ids = juce::DirectoryContentsDisplayComponent::ColourIds;
    // Has to come before the icon and the text, since it fills the whole row.
    if (isItemSelected)
        g.fillAll(colour(Ids::highlightColourId));

    const auto h = static_cast<float>(height);
    const juce::Rectangle<float> iconArea(2.0f, 2.0f, fileIconWidth - 4.0f, h - 4.0f);
    // Small icons keep their size and are centred; larger ones shrink to fit the icon area.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    if (icon != nullptr && icon->isValid())
        g.drawImage(*icon, iconArea, placement);
    else if (const auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        drawable->drawWithin(g, iconArea, placement, 1.0f);

    const auto x = static_cast<int>(fileIconWidth);
    g.setColour(colour(isItemSelected ? Ids::highlightedTextColourId : Ids::textColourId));
    g.setFont(makeUiFont(h * 0.6f));
    // A narrow row has no room for columns, and a folder shows only its name, so here the name
    // gets all the width after the icon.
    if (width <= 450 || isDirectory)
    {
        g.drawFittedText(filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
        return;
    }
    // Name, then size and date, each right-aligned in its own column.
    const auto sizeX = juce::roundToInt(static_cast<float>(width) * 0.56f);
    // In a row 600 wide, the name runs from 32 to 328, the size from 336 to 400 and the date from
    // 408 to 592, leaving gaps of 8.
    const auto dateX = juce::roundToInt(static_cast<float>(width) * 0.68f);
    g.drawFittedText(filename, x, 0, sizeX - x - 8, height, juce::Justification::centredLeft, 1);
    g.setFont(makeUiFont(h * 0.52f));
    // A selected row keeps the highlighted text colour for size and date too, as the dim one is
    // meant for the plain list background.
    if (!isItemSelected)
        g.setColour(Palette::textDim);
    g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height,
                     juce::Justification::centredRight, 1);
    g.drawFittedText(fileTimeDescription, dateX, 0, width - 8 - dateX, height,
                     juce::Justification::centredRight, 1);
}

juce::Typeface::Ptr DarkLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // Text the framework draws itself (tooltips, bubbles, menus) uses the embedded face too.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return uiTypeface(font.isBold());
    // Only the default sans-serif name is redirected; a font that names another face is resolved
    // by JUCE as usual.
    return LookAndFeel_V4::getTypefaceForFont(font);
}

void DarkLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool highlighted, bool down)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    // The half-unit inset puts a one-unit outline, which is centred on this edge, fully inside the
    // bounds. The clamps keep a button of zero size from giving a negative rectangle.
    const juce::Rectangle<float> r(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));
    const auto corner = r.getHeight() / 2.0f;
    const bool on = button.getToggleState();

    if (on)
    {
        g.setColour(Palette::withAlphaByte(Palette::accent, 0x24));
        // Drawn before the body so that it lies beneath. The corner grows by the same 1.5 as the
        // rectangle, which keeps the halo equally wide around the ends.
        g.fillRoundedRectangle(r.expanded(1.5f), corner + 1.5f);
    }

    // Pressed wins over highlighted, and 0 leaves the raised colour as it is, so a held button
    // looks darker than a resting one.
    const auto k = down ? 0.0f : (highlighted ? 0.35f : 0.2f);
    g.setGradientFill(juce::ColourGradient::vertical(Palette::raised.brighter(k), r.getY(),
                                                     Palette::panel.darker(0.3f), r.getBottom()));
    g.fillRoundedRectangle(r, corner);

    if (on)
        g.setColour(Palette::accent);
    else
        g.setColour(highlighted ? Palette::textDim : Palette::outline);
    g.drawRoundedRectangle(r, corner, on ? 1.3f : 1.0f);
}

void DarkLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const bool on = button.getToggleState();
    auto colour = (highlighted || on) ? Palette::text : Palette::textDim;
    // Only a button whose component ID is "pill" gets accent-coloured text when on; other buttons
    // that are on use the normal text colour. Code that creates such a button has to set exactly
    // this ID.
    if (on && button.getComponentID() == "pill")
        colour = Palette::accent.brighter(0.5f);
    g.setColour(colour);
    g.setFont(makeUiFont(11.0f, juce::Font::bold));
    // Keeps 6 units free on either side and shortens text that does not fit with an ellipsis.
    g.drawText(button.getButtonText(),
               juce::Rectangle<int>(6, 0, std::max(button.getWidth() - 12, 0), button.getHeight()),
               juce::Justification::centred, true);
}

void DarkLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                       bool down)
{
    const auto w1 = std::max(static_cast<float>(button.getWidth()) - 1.0f, 0.0f);
    const auto h1 = std::max(static_cast<float>(button.getHeight()) - 1.0f, 0.0f);
    const juce::Rectangle<float> r(0.5f, 0.5f, w1, h1);
    const bool on = button.getToggleState();

    g.setColour(down ? Palette::raised : (highlighted ? Palette::outline : Palette::panel));
    g.fillRoundedRectangle(r, h1 / 2.0f);
    g.setColour(on ? Palette::withAlphaByte(Palette::accent, 0xcc) : Palette::outline);
    g.drawRoundedRectangle(r, h1 / 2.0f, 1.0f);

    // Centres the 7-unit dot in the round left end, which is as far from the left edge as from the
    // top, so one value serves for both. At height 20, h1 is 19 and q is 6.5: the dot spans 6.5 to
    // 13.5 around 10.
    const auto q = h1 / 2.0f + 0.5f - 3.5f;
    g.setColour(on ? Palette::accent : Palette::track);
    g.fillEllipse(q, q, 7.0f, 7.0f);

    // The caption's area starts to the right of the dot and scales with the height: at height 20
    // it begins at 17.6, while the dot ends at 13.5.
    const auto x0 = 0.9f * h1 + 0.5f;
    g.setColour(on ? Palette::text : Palette::textDim);
    g.setFont(makeUiFont(11.0f, juce::Font::bold));
    g.drawText(button.getButtonText(), juce::Rectangle<float>(x0, 0.5f, std::max(w1 + 0.5f - x0, 0.0f), h1),
               juce::Justification::centred, true);
}

juce::Font DarkLookAndFeel::getPopupMenuFont()
{
    return makeUiFont(15.0f);
}

juce::Font DarkLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Text follows the box height up to a limit: 13.6 for a box 16 high, and 16 from a height of
    // about 19 upwards.
    return makeUiFont(std::min(0.85f * static_cast<float>(box.getHeight()), 16.0f));
}

juce::Font DarkLookAndFeel::getLabelFont(juce::Label& label)
{
    // Leaves each label the font set on it, including the one createSliderTextBox chooses.
    return label.getFont();
}

void DarkLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float minSliderPos, float maxSliderPos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Vertical, bar and multi-thumb styles are left to JUCE; what follows handles a single
    // horizontal thumb.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
        return;
    }

    // The inset of 7 is the thumb's radius, so the thumb's disc stays inside the slider at both
    // ends of the track.
    const auto xa = static_cast<float>(x) + 7.0f;
    const auto xb = static_cast<float>(x + width) - 7.0f;
    const auto cy = static_cast<float>(y) + static_cast<float>(height) / 2.0f;
    // jlimit needs its lower limit not to exceed the upper one. Below a width of 14, xb falls left
    // of xa; at x 0 and width 10 they are 3 and 7, and the max pins the thumb to 7.
    const auto u = juce::jlimit(xa, std::max(xa, xb), sliderPos);
    const bool enabled = slider.isEnabled();
    // Horizontal sliders share the knobs' fill colour id, so one id colours both kinds;
    // trackColourId has no effect on this drawing.
    const auto fill = slider.findColour(juce::Slider::rotarySliderFillColourId);

    g.setColour(Palette::track);
    g.fillRoundedRectangle(xa, cy - 2.0f, xb - xa, 4.0f, 2.0f);
    g.setColour(fill.withAlpha(enabled ? 1.0f : 0.3f));
    g.fillRoundedRectangle(xa, cy - 2.0f, u - xa, 4.0f, 2.0f);

    g.setColour(Palette::raised.brighter(0.2f));
    g.fillEllipse(u - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    g.setColour(enabled ? fill : Palette::withAlphaByte(Palette::textDim, 0x80));
    g.drawEllipse(u - 7.0f, cy - 7.0f, 14.0f, 14.0f, 1.5f);
}

void DarkLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    // Fits the largest circle into the area less a margin of 4 and centres it. From here on,
    // coordinates are relative to the knob's own corner, not to x and y, which setOrigin adds
    // later.
    const auto w8 = std::max(static_cast<float>(width) - 8.0f, 0.0f);
    const auto h8 = std::max(static_cast<float>(height) - 8.0f, 0.0f);
    const auto d = std::min(w8, h8);
    const auto r = d / 2.0f;
    const auto left = 4.0f + w8 / 2.0f - r;
    const auto top = 4.0f + h8 / 2.0f - r;
    const juce::Point<float> centre(left + r, top + r);

    // The ring's thickness drives the rest. In a 48 by 48 area d is 40 and t is 2.5, its minimum;
    // the track then covers radii 17.5 to 20 and the cap ends at 15, leaving a gap of one t
    // between them.
    const auto t = std::max(0.055f * d, 2.5f);
    const auto capL = left + 2.0f * t;
    const auto capT = top + 2.0f * t;
    const auto capD = std::max(d - 4.0f * t, 0.0f);
    const auto capR = capD / 2.0f;
    const juce::Point<float> capCentre(capL + capR, capT + capR);
    const auto arcRadius = r - t / 2.0f;
    const bool enabled = slider.isEnabled();

    // Everything but the value arc and the pointer looks the same at every value, so the knob's body is two
    // cached layers: what lies under the value arc, and the cap over it.
    const juce::Graphics::ScopedSaveState state(g);
    // CachedLayer renders again when its area changes, so the area must start at 0, 0 for every
    // knob; otherwise knobs at different x and y would keep displacing each other's image.
    g.setOrigin(x, y);
    const juce::Rectangle<int> area(width, height);
    // The key has to hold everything the two painters read that can differ between knobs. A first
    // use creates an empty pair, which the draw calls fill. Adding a per-slider colour to a
    // painter without adding it to the key would show one knob's colour on another.
    auto& body = knobBodies[{width, height, enabled, rotaryStartAngle, rotaryEndAngle}];

    body.under.draw(g, area,
                    [&](juce::Graphics& layer)
                    {
                        layer.setColour(Palette::withAlphaByte(Palette::black, 0x29));
                        // Stacked translucent discs make a soft shadow that is darkest where they
                        // overlap. The largest sticks out 3.6 on each side and sits 4.5 lower than
                        // the cap; the smallest sticks out 1.2 and sits 2.5 lower.
                        for (int i = 3; i >= 1; --i)
                        {
                            const auto fi = static_cast<float>(i);
                            const auto size = std::max(capD + 2.4f * fi, 0.0f);
                            layer.fillEllipse(capL - 1.2f * fi, capT - 1.2f * fi + fi + 1.5f, size, size);
                        }
                        // Looked up on this look, not on the slider, because the layer is shared.
                        // A colour changed later shows only once the layer is rendered again.
                        layer.setColour(findColour(juce::Slider::rotarySliderOutlineColourId));
                        strokeArc(layer, centre, arcRadius, rotaryStartAngle, rotaryEndAngle, t);
                    });

    const auto angleRange = rotaryEndAngle - rotaryStartAngle;
    const auto valueAngle = rotaryStartAngle + sliderPos * angleRange;
    auto arcStart = rotaryStartAngle;
    // When the range spans zero, the arc grows from zero instead of from the start: for a linear
    // -12 to 12 it begins halfway, and negative values run backwards from there. Using the
    // slider's own mapping keeps this point right for skewed ranges.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        arcStart = rotaryStartAngle + static_cast<float>(slider.valueToProportionOfLength(0.0)) * angleRange;
    const auto fill = slider.findColour(juce::Slider::rotarySliderFillColourId);
    g.setColour(fill.withAlpha(enabled ? 0.2f : 0.05f));
    // A faint glow under the solid arc, three times as wide. Its inner edge lies at r - 2t,
    // exactly the cap's radius, so it fills the gap up to the cap.
    strokeArc(g, centre, arcRadius, arcStart, valueAngle, 3.0f * t);
    g.setColour(fill.withAlpha(enabled ? 1.0f : 0.3f));
    strokeArc(g, centre, arcRadius, arcStart, valueAngle, t);

    // This layer is transparent outside the cap, so the arc just drawn stays visible around it. It
    // has to follow the arc so that the cap lies on top.
    body.over.draw(g, area,
                   [&](juce::Graphics& layer)
                   {
                       // A radial gradient whose bright centre sits up and left of the cap's
                       // middle, so the cap seems lit from there.
                       layer.setGradientFill(juce::ColourGradient(
                           Palette::raised.brighter(0.35f), capL + 0.5f * capR, capT + 0.3f * capR,
                           Palette::background, capL + capD, capT + capD, true));
                       layer.fillEllipse(capL, capT, capD, capD);

                       const int ticks = capR > 20.0f ? 44 : 30;
                       for (int i = 0; i < ticks; ++i)
                       {
                           const auto a = static_cast<float>(i) * juce::MathConstants<float>::twoPi /
                                          static_cast<float>(ticks);
                           // The cosine is negative in the lower half, as angles start at the top,
                           // so the lower ticks are twice as opaque as the upper ones.
                           layer.setColour(Palette::white.withAlpha(std::cos(a) < 0.0f ? 0.14f : 0.07f));
                           layer.drawLine(juce::Line<float>(onCircle(capCentre, 0.88f * capR, a),
                                                            onCircle(capCentre, 0.99f * capR, a)),
                                          1.0f);
                       }

                       // Insetting by 0.26 of the cap's radius leaves an inner disc of 0.74 of it.
                       // At a cap radius of 15 the disc ends at 11.1, clear of the ticks, which
                       // run from 13.2 to 14.85.
                       const auto innerX = capL + 0.26f * capR;
                       const auto innerY = capT + 0.26f * capR;
                       const auto d2 = std::max(capD - 0.52f * capR, 0.0f);
                       layer.setGradientFill(juce::ColourGradient(Palette::raised.brighter(0.2f), innerX,
                                                                  innerY, Palette::raised.darker(0.5f),
                                                                  innerX + d2, innerY + d2, false));
                       layer.fillEllipse(innerX, innerY, d2, d2);

                       layer.setColour(Palette::withAlphaByte(Palette::black, 0x80));
                       layer.drawEllipse(innerX, innerY, d2, d2, 1.0f);
                       layer.setColour(Palette::withAlphaByte(Palette::white, 0x0f));
                       // Two less in diameter and one further in keeps this light ring concentric,
                       // just inside the dark one.
                       const auto d3 = std::max(d2 - 2.0f, 0.0f);
                       layer.drawEllipse(innerX + 1.0f, innerY + 1.0f, d3, d3, 1.0f);
                       layer.setColour(Palette::withAlphaByte(Palette::black, 0x99));
                       layer.drawEllipse(capL, capT, capD, capD, 1.2f);
                   });

    // The pointer moves with the value, so it is drawn live and after the cap. At 0.78 of the
    // cap's radius its centre sits between the inner disc's edge and the ticks.
    const auto p = onCircle(capCentre, 0.78f * capR, valueAngle);
    // The minimum of 2.6 applies up to a cap radius of 20, so small knobs keep a visible dot.
    const auto dot = std::max(0.13f * capR, 2.6f);
    g.setColour(fill.withAlpha(enabled ? 0.3f : 0.1f));
    g.fillEllipse(juce::Rectangle<float>(2.6f * dot, 2.6f * dot).withCentre(p));
    g.setColour(enabled ? fill.brighter(0.4f) : fill.withAlpha(0.4f));
    g.fillEllipse(juce::Rectangle<float>(dot, dot).withCentre(p));
}

juce::Label* DarkLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // JUCE builds the label with the slider's text box colours, and the slider takes ownership of
    // the one returned; only alignment and font are changed here.
    auto* label = LookAndFeel_V4::createSliderTextBox(slider);
    label->setJustificationType(juce::Justification::centred);
    label->setFont(makeUiFont(13.0f));
    return label;
}
