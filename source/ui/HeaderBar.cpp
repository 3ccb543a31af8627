#include "HeaderBar.h"

#include "UiDrawing.h"
#include "core/EditorConnection.h"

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
    : processor(owner), logo(std::move(logoImage)),
      inKnob(owner.parameterState(), parameterId(Param::inputGain), "IN"),
      outKnob(owner.parameterState(), parameterId(Param::level), "OUT")
{
    addAndMakeVisible(inKnob);
    addAndMakeVisible(outKnob);
    addAndMakeVisible(inputMeter);
    addAndMakeVisible(outputMeter);
    addAndMakeVisible(logoHit);
    addAndMakeVisible(brand);
    startTimer(33);
}

HeaderBar::~HeaderBar()
{
    stopTimer();
}

void HeaderBar::paint(juce::Graphics& g)
{
    drawPanelBackground(g, getLocalBounds().toFloat());
    drawImageFitted(g, logo, logoArea, 1.0f, getPosition().toFloat());
}

void HeaderBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = static_cast<float>(w);
    const auto hf = static_cast<float>(h);

    const auto lw = logo.isValid()
                        ? 40.0f * static_cast<float>(logo.getWidth()) / static_cast<float>(logo.getHeight())
                        : 0.0f;
    logoArea = {wf / 2.0f - lw / 2.0f, hf / 2.0f - 28.0f, lw, 40.0f};
    brand.setBounds(w / 2 - 55, h / 2 + 13, 110, 18);
    logoHit.setBounds(logoArea.toNearestInt());

    const auto kh = std::max(h - 12, 0);
    inKnob.setBounds(static_cast<int>(logoArea.getX() - 70.0f), 6, 56, kh);
    outKnob.setBounds(static_cast<int>(logoArea.getRight() + 14.0f), 6, 56, kh);

    const auto mw = std::min({inKnob.getX() - 32, std::max(w - 36, 0) - outKnob.getRight() + 4, 340});
    const bool meters = mw >= 60;
    inputMeter.setVisible(meters);
    outputMeter.setVisible(meters);
    if (meters)
    {
        inputMeter.setBounds(inKnob.getX() - mw - 14, 6, mw, kh);
        outputMeter.setBounds(outKnob.getRight() + 14, 6, mw, kh);
    }
}

void HeaderBar::timerCallback()
{
    const auto in1 = processor.editorFeed().inputPeak[1].exchange(0.0f);
    const auto in0 = processor.editorFeed().inputPeak[0].exchange(0.0f);
    inputMeter.pushPeaks(in0, in1);
    const auto out1 = processor.editorFeed().outputPeak[1].exchange(0.0f);
    const auto out0 = processor.editorFeed().outputPeak[0].exchange(0.0f);
    outputMeter.pushPeaks(out0, out1);
}
