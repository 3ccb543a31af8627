#pragma once

#include "BackdropPanel.h"
#include "KnobWidget.h"
#include "PillGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class EditorConnection;

// The "MODES" section: one treatment and one distortion, each with the controls of the chosen mode, and a
// RESET for all of them. Driven entirely by the parameters.
class PresetPanel : public BackdropPanel
{
public:
    explicit PresetPanel(EditorConnection& plugin);
    ~PresetPanel() override;

    void paintBackdrop(juce::Graphics& g) const override;
    void resized() override;

    // What a row entry shows, for tests and tools that inspect the panel.
    struct ControlView
    {
        juce::String parameterId;
        juce::String caption;
        bool isToggle = false;
        juce::Component* component = nullptr;
    };

    enum class Half
    {
        treatment,
        distortion
    };

    // The controls of one mode's row, in display order (empty for modes without controls).
    std::vector<ControlView> getRowControls(Half half, int modeIndex) const;

    PillGroup& getTreatmentPills() { return treatmentPills; }
    PillGroup& getDistortionPills() { return distortionPills; }
    juce::TextButton& getResetButton() { return resetButton; }
    juce::Rectangle<int> getCaptionArea(Half half) const
    {
        return half == Half::treatment ? treatmentCaptionArea : distortionCaptionArea;
    }

private:
    struct ControlEntry
    {
        juce::String parameterId;
        juce::String caption;
        bool isToggle = false;
        std::unique_ptr<KnobWidget> knob;
        std::unique_ptr<juce::ToggleButton> toggle;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;

        juce::Component* component() const
        {
            return isToggle ? static_cast<juce::Component*>(toggle.get()) : knob.get();
        }
    };
    using Row = std::vector<ControlEntry>;

    void buildRows(std::vector<Row>& rows, Half half);
    void modeChanged(Half half, float value);
    void resetAll();
    void layoutHalf(juce::Rectangle<int> area, const std::vector<Row>& rows,
                    juce::Rectangle<int>& captionArea, PillGroup& pills, int index);

    EditorConnection& plugin;
    PillGroup treatmentPills;
    PillGroup distortionPills;
    juce::TextButton resetButton;
    std::vector<Row> treatmentRows;
    std::vector<Row> distortionRows;
    std::unique_ptr<juce::ParameterAttachment> treatmentAttachment;
    std::unique_ptr<juce::ParameterAttachment> distortionAttachment;
    int currentTreatment = 0;
    int currentDistortion = 0;
    juce::Rectangle<int> treatmentCaptionArea;
    juce::Rectangle<int> distortionCaptionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetPanel)
};
