#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about overlay: a dimmed layer over the whole editor with a centred card.
class AboutPanel : public juce::Component
{
public:
    AboutPanel(juce::Image logoImage, const juce::String& pluginFormatName);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // "FORMAT  ·  built Mmm dd yyyy", or "built Mmm dd yyyy" without a format.
    juce::String buildLine() const;

    juce::Rectangle<int> getCard() const { return card; }

    juce::HyperlinkButton productLink;
    juce::TextButton closeButton;

private:
    juce::Image logo;
    juce::Image stackedMark;
    juce::String formatName;
    juce::Rectangle<int> card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};
