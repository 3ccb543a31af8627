/*
 * Keeps a title given at construction and shows it with a section header, holding no other state.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An empty titled section frame.
class SectionPlaceholder : public juce::Component
{
public:
    explicit SectionPlaceholder(const juce::String& sectionTitle) : title(sectionTitle) {}
    void paint(juce::Graphics& g) override;

private:
    juce::String title;
};
