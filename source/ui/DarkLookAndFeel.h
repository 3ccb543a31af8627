#pragma once

#include "CachedLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <tuple>

// The editor's one dark style; installed on the editor so every child inherits it.
class DarkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DarkLookAndFeel();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Font getLabelFont(juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // A row of JUCE's file list: name, size and date all readable on the dark list.
    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon,
                            const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                            bool isDirectory, bool isItemSelected, int itemIndex,
                            juce::DirectoryContentsDisplayComponent& list) override;
    static constexpr float fileIconWidth = 32.0f;

    // Knob bodies rendered so far (one per size and state), so tests can check that knobs share them.
    size_t getKnobBodyCount() const { return knobBodies.size(); }

private:
    struct KnobBody
    {
        CachedLayer under;
        CachedLayer over;
    };
    // width, height, enabled, start and end angle
    std::map<std::tuple<int, int, bool, float, float>, KnobBody> knobBodies;
};
