#pragma once

#include "BackdropPanel.h"
#include "KnobWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class EditorConnection;

// One post-chain stage's section: an ON toggle, a row of knobs, and a type box or a SYNC toggle where the
// stage has one.
class EffectPanel : public BackdropPanel
{
public:
    // How opaque the knobs of a stage that is off are: dim, but their captions still 3:1 against the panel.
    static constexpr float offAlpha = 191.0f / 255.0f; // a component keeps its alpha in 8 bits

    // When a knob shows: always, only while SYNC is off, or only while SYNC is on.
    enum Rule
    {
        always = 0,
        whileSyncOff = 1,
        whileSyncOn = 2
    };

    struct KnobDeclaration
    {
        juce::String parameterId;
        juce::String caption;
        int rule = always;
    };

    // An empty choice or sync ID means the panel has no such control.
    struct Description
    {
        juce::String title;
        juce::String onParameterId;
        std::vector<KnobDeclaration> knobs;
        juce::String choiceParameterId;
        juce::String syncParameterId;
    };

    // REVERB, DELAY and DISTORTION, in the order the editor stacks them.
    static std::vector<Description> standardPanels();

    EffectPanel(EditorConnection& plugin, const juce::String& title, const juce::String& onParameterId,
                const std::vector<KnobDeclaration>& knobDeclarations, const juce::String& choiceParameterId,
                const juce::String& syncParameterId);
    EffectPanel(EditorConnection& plugin, const Description& description);
    ~EffectPanel() override;

    void paintBackdrop(juce::Graphics& g) const override;
    void resized() override;

    void updateKnobVisibility();
    void updateDimming();
    void layoutKnobs();

    const juce::String& getTitle() const { return title; }
    juce::ToggleButton& getOnButton() { return onButton; }
    juce::ToggleButton& getSyncButton() { return syncButton; }
    juce::ComboBox& getChoiceBox() { return choiceBox; }
    int getNumKnobs() const { return static_cast<int>(knobs.size()); }
    KnobWidget& getKnob(int index) { return *knobs[static_cast<size_t>(index)]; }

private:
    juce::String title;
    juce::ToggleButton onButton;
    juce::ToggleButton syncButton;
    juce::ComboBox choiceBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> choiceAttachment;
    std::vector<std::unique_ptr<KnobWidget>> knobs;
    std::vector<int> knobRules;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectPanel)
};
