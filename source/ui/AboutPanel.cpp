/*
 * Lays out and paints an overlay whose centred card shows the logo, version, a second mark, the
 * build line, a product link and a Close button. The card rectangle computed in resized is shared
 * by painting and by the test for clicks outside it. Closing only hides the panel, so the same
 * object can be shown again.
 */
#include "AboutPanel.h"

#include "Palette.h"
#include "UiDrawing.h"
#include "UiFont.h"
#include "UiResources.h"
#include "WebAddresses.h"

AboutPanel::AboutPanel(juce::Image logoImage, const juce::String& pluginFormatName)
    : logo(std::move(logoImage)), stackedMark(UiResources::getInstance()->picture("brondale_stacked_png")),
      formatName(pluginFormatName)
{
    // Without keyboard focus the Escape handling in keyPressed would not be reached.
    setWantsKeyboardFocus(true);

    const juce::URL page(WebAddresses::productPage);
    // Only the visible text loses its scheme; the link itself keeps the full address.
    productLink.setButtonText(page.toString(false).fromFirstOccurrenceOf("://", false, false));
    productLink.setURL(page);
    productLink.setFont(makeUiFont(15.0f), false, juce::Justification::centred);
    productLink.setColour(juce::HyperlinkButton::textColourId, Palette::accent);
    productLink.setTooltip(WebAddresses::productPage);
    addAndMakeVisible(productLink);

    closeButton.setButtonText("Close");
    closeButton.onClick = [this] { setVisible(false); };
    addAndMakeVisible(closeButton);
}

juce::String AboutPanel::buildLine() const
{
    // The compiler fills in the date when it compiles this file, so an incremental build that
    // skips the file keeps the older date.
    const juce::String built = juce::String("built ") + __DATE__;
    if (formatName.isEmpty())
        return built;
    return formatName + "  " + juce::String::fromUTF8("\xc2\xb7") + "  " + built;
}

void AboutPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The offsets below rely on this card size: the link is 380 - 2 * 24 = 332 wide, and 135 + 110
    // + 135 = 380 centres the button.
    card = {w / 2 - 190, h / 2 - 160, 380, 320};
    productLink.setBounds(card.getX() + 24, h / 2 + 66, 332, 28);
    closeButton.setBounds(card.getX() + 135, h / 2 + 102, 110, 30);
}

void AboutPanel::paint(juce::Graphics& g)
{
    g.fillAll(Palette::withAlphaByte(Palette::black, 0x9e));
    const auto cardF = card.toFloat();
    drawPanelBackground(g, cardF);

    const auto x = cardF.getX() + 24.0f;
    const auto iw = std::max(cardF.getWidth() - 48.0f, 0.0f);
    auto r = std::max(cardF.getHeight() - 40.0f, 0.0f);
    auto y = cardF.getY() + 20.0f;
    // Moves the cursor y down and shrinks the remaining height r by the same amount, never by more
    // than is left. From 280 the three calls take 60, 30 and 72, leaving 118 for the build line.
    const auto take = [&r, &y](float amount)
    {
        const auto step = std::min(r, amount);
        y += step;
        r -= step;
        return step;
    };
    const auto origin = getPosition().toFloat();

    if (logo.isValid())
    {
        // The height is fixed at 44 and the width follows the aspect ratio, so a 200 x 100 logo is
        // drawn 88 wide.
        const auto lw = 44.0f * static_cast<float>(logo.getWidth()) / static_cast<float>(logo.getHeight());
        drawImageCrisp(g, logo, {cardF.getCentreX() - lw / 2.0f, cardF.getY() + 20.0f, lw, 44.0f}, 1.0f,
                       origin);
    }
    take(60.0f);

    g.setOpacity(1.0f);
    g.setColour(Palette::text);
    g.setFont(makeUiFont(22.0f, juce::Font::bold));
    g.drawText("Version " + juce::String(JucePlugin_VersionString),
               juce::Rectangle<float>(x, y, iw, std::min(r, 30.0f)), juce::Justification::centred, true);
    take(30.0f);

    const auto b = std::min(r, 72.0f);
    if (stackedMark.isValid())
        drawImageFitted(g, stackedMark, {x + (iw - 90.0f) / 2.0f, y + (b - 58.0f) / 2.0f, 90.0f, 58.0f},
                        0.85f, origin);
    take(b);

    g.setOpacity(1.0f);
    g.setColour(Palette::textDim);
    g.setFont(makeUiFont(12.0f));
    g.drawText(buildLine(), juce::Rectangle<float>(x, y, iw, std::min(r, 22.0f)),
               juce::Justification::centred, true);
}

void AboutPanel::mouseDown(const juce::MouseEvent& event)
{
    if (!card.contains(event.getPosition()))
        setVisible(false);
}

bool AboutPanel::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Escape combined with Shift, Ctrl or Alt is left unhandled and can travel on to other
    // components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !modifiers.isShiftDown() &&
        !modifiers.isCtrlDown() && !modifiers.isAltDown())
    {
        setVisible(false);
        return true;
    }
    return false;
}
