/*
 * Builds the bar from the centre outwards and feeds its two level meters. resized() sets logoArea
 * first, since the knobs are placed from its edges and the meters from the knobs. The logo is
 * painted into the backdrop, with logoHit laid over it to take the mouse. timerCallback() moves
 * the latest peaks from the editor feed to the meters.
 */
#include "HeaderBar.h"

#include "UiDrawing.h"
#include "core/EditorConnection.h"

namespace
{
// Layout, in design pixels: the logo and maker's line centred, IN and OUT beside them, a meter outside each.
constexpr float logoHeight = 40.0f;
constexpr float logoRise = 28.0f; // the logo's top above the bar's centre
constexpr int brandWidth = 110;
constexpr int brandHeight = 18;
constexpr int brandDrop = 13; // the maker's line's top below the centre
constexpr int edge = 6;       // above and below the knobs and meters
constexpr int knobWidth = 56;
constexpr int gap = 14; // between logo, knobs and meters
constexpr int sideMargin = 18;
constexpr int meterMinimum = 60; // narrower meters are hidden
constexpr int meterMaximum = 340;
} // namespace

HeaderBar::LogoHit::LogoHit()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTooltip("About Tessarine");
}

void HeaderBar::LogoHit::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

HeaderBar::HeaderBar(EditorConnection& owner, juce::Image logoImage)
    : plugin(owner), logo(std::move(logoImage)),
      inKnob(owner.parameterState(), parameterId(Param::inputGain), "IN"),
      outKnob(owner.parameterState(), parameterId(Param::level), "OUT")
{
    addAndMakeVisible(inKnob);
    addAndMakeVisible(outKnob);
    addAndMakeVisible(inputMeter);
    addAndMakeVisible(outputMeter);
    addAndMakeVisible(logoHit);
    addAndMakeVisible(brand);
}

void HeaderBar::paintBackdrop(juce::Graphics& g) const
{
    drawPanelBackground(g, getLocalBounds().toFloat());
    drawImageFitted(g, logo, logoArea, 1.0f, {});
}

void HeaderBar::resized()
{
    // The backdrop contains the logo, drawn at logoArea, which changes below.
    invalidateBackdrop();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = static_cast<float>(w);
    const auto hf = static_cast<float>(h);

    // A 200 by 80 image becomes 100 wide. Without an image the width is 0 and the knobs close up
    // around the centre.
    const auto logoWidth = logo.isValid() ? logoHeight * static_cast<float>(logo.getWidth()) /
                                                static_cast<float>(logo.getHeight())
                                          : 0.0f;
    logoArea = {wf / 2.0f - logoWidth / 2.0f, hf / 2.0f - logoRise, logoWidth, logoHeight};
    brand.setBounds(w / 2 - brandWidth / 2, h / 2 + brandDrop, brandWidth, brandHeight);
    logoHit.setBounds(logoArea.toNearestInt());

    const auto rowHeight = std::max(h - 2 * edge, 0);
    inKnob.setBounds(static_cast<int>(logoArea.getX() - static_cast<float>(knobWidth + gap)), edge, knobWidth,
                     rowHeight);
    outKnob.setBounds(static_cast<int>(logoArea.getRight() + static_cast<float>(gap)), edge, knobWidth,
                      rowHeight);

    // The smaller of the room on the left and on the right, so both meters are equally wide. At
    // 900 pixels with a logo of 100, IN starts at 330 and OUT ends at 570, leaving 298 on either
    // side. At 400 only 48 remain, so both meters are hidden.
    const auto meterWidth =
        std::min({inKnob.getX() - gap - sideMargin,
                  std::max(w - 2 * sideMargin, 0) + sideMargin - gap - outKnob.getRight(), meterMaximum});
    const bool meters = meterWidth >= meterMinimum;
    inputMeter.setVisible(meters);
    outputMeter.setVisible(meters);
    if (meters)
    {
        inputMeter.setBounds(inKnob.getX() - meterWidth - gap, edge, meterWidth, rowHeight);
        outputMeter.setBounds(outKnob.getRight() + gap, edge, meterWidth, rowHeight);
    }
}

void HeaderBar::timerCallback()
{
    // Reading and clearing in one step keeps a peak that is stored at the same moment from being
    // wiped unseen.
    const auto in1 = plugin.editorFeed().inputPeak[1].exchange(0.0f);
    const auto in0 = plugin.editorFeed().inputPeak[0].exchange(0.0f);
    inputMeter.pushPeaks(in0, in1);
    const auto out1 = plugin.editorFeed().outputPeak[1].exchange(0.0f);
    const auto out0 = plugin.editorFeed().outputPeak[0].exchange(0.0f);
    outputMeter.pushPeaks(out0, out1);
}
