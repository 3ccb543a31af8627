#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The row under the picture: mask mode, scan sync, length and direction in boxes, strength, mix and free rate
// on sliders, each under its caption.
class ScanControls : public juce::Component
{
public:
    explicit ScanControls(juce::AudioProcessorValueTreeState& state);

    void resized() override;
    // The free rate only counts while the scan runs free.
    void followScanSync();

    juce::ComboBox maskModeBox;
    juce::ComboBox scanSyncBox;
    juce::ComboBox scanLengthBox;
    juce::ComboBox scanDirBox;
    juce::Slider strengthSlider;
    juce::Slider mixSlider;
    juce::Slider freeRateSlider;
    juce::Label maskModeLabel;
    juce::Label scanSyncLabel;
    juce::Label scanLengthLabel;
    juce::Label scanDirLabel;
    juce::Label strengthLabel;
    juce::Label mixLabel;
    juce::Label freeRateLabel;

private:
    std::atomic<float>* scanSyncValue = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> maskModeAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> scanSyncAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> scanLengthAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> scanDirAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> strengthAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> mixAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> freeRateAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScanControls)
};
