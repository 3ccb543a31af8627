#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's wordmark under the logo; a link to the maker's plug-ins page.
class BrondaleBrand : public juce::Component, public juce::SettableTooltipClient
{
public:
    BrondaleBrand();

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // Opens the page; replaceable so tests need no browser.
    std::function<void(const juce::URL&)> openPage = [](const juce::URL& url)
    { url.launchInDefaultBrowser(); };

private:
    juce::Image mark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrondaleBrand)
};
