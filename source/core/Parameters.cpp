#include "Parameters.h"

double syncedDelayMs(float divisionChoice, double bpm) noexcept
{
    constexpr double minimumSyncBpm = 20.0;
    return tableAt(delayDivisionBeats, divisionChoice) * 60000.0 / std::max(bpm, minimumSyncBpm);
}

const ParameterDeclaration* findParameterDeclaration(const juce::String& id) noexcept
{
    for (const auto& declaration : ParameterDeclarations::table)
        if (id == declaration.id)
            return &declaration;
    return nullptr;
}

juce::StringArray choiceTexts(Param::Index index)
{
    const auto& declaration = parameterDeclaration(index);
    juce::StringArray texts;
    for (int i = 0; i < declaration.numChoices; ++i)
        texts.add(declaration.choices[i].text);
    return texts;
}

juce::String formatParameterValue(ValueFormat format, float value)
{
    switch (format)
    {
    case ValueFormat::Percent:
        return juce::String(juce::roundToInt(value * 100.0f)) + " %";
    case ValueFormat::Decibels:
        return juce::String(value, 1) + " dB";
    case ValueFormat::Hertz:
    {
        // The unit follows the number as it will be shown: 9.999 shows as 10 Hz and 999.99994 (what a skewed
        // range gives back for 1000) as 1.00 kHz, not as 10.00 Hz and 1000 Hz.
        if (value < 10.0f)
        {
            const auto twoDecimals = juce::String(value, 2);
            if (twoDecimals.getDoubleValue() < 10.0)
                return twoDecimals + " Hz";
        }
        const auto whole = juce::roundToInt(value);
        if (whole < 1000)
            return juce::String(whole) + " Hz";
        return juce::String(value / 1000.0f, 2) + " kHz";
    }
    case ValueFormat::Milliseconds:
        return juce::String(juce::roundToInt(value)) + " ms";
    case ValueFormat::Integer:
        return juce::String(juce::roundToInt(value));
    case ValueFormat::Degrees:
        return juce::String(juce::roundToInt(value)) + juce::String(juce::CharPointer_UTF8("\xc2\xb0"));
    case ValueFormat::Plain:
    default:
        return juce::String(value, 2);
    }
}

float parseParameterText(ValueFormat format, const juce::String& text)
{
    const auto number = text.getFloatValue();
    switch (format)
    {
    case ValueFormat::Percent:
        return number / 100.0f;
    case ValueFormat::Hertz:
        return text.containsIgnoreCase("k") ? number * 1000.0f : number;
    default:
        return number;
    }
}

namespace
{
// A host may set a toggle anywhere between 0 and 1. JUCE's bool keeps that number while acting on the nearest
// end, so the host would read back a value the plug-in never plays, and a restore that only compares what is
// played could leave it there. This toggle holds the end it acts on.
class Toggle final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

protected:
    void valueChanged(bool on) override
    {
        // getValue and setValue are public only on the base class; setValue with an exact end lands here
        // again and stops.
        auto& parameter = static_cast<juce::AudioProcessorParameter&>(*this);
        const auto end = on ? 1.0f : 0.0f;
        if (parameter.getValue() != end)
            parameter.setValue(end);
    }
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParameterDeclaration& declaration)
{
    const juce::ParameterID id{declaration.id, 1};
    switch (declaration.kind)
    {
    case ParameterKind::choice:
        return std::make_unique<juce::AudioParameterChoice>(
            id, declaration.name, choiceTexts(declaration.index), static_cast<int>(declaration.defaultValue),
            juce::AudioParameterChoiceAttributes().withAutomatable(declaration.automatable));
    case ParameterKind::toggle:
        return std::make_unique<Toggle>(id, declaration.name, declaration.defaultValue > 0.5f);
    case ParameterKind::number:
    default:
    {
        const auto format = declaration.format;
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction([format](float v, int)
                                                           { return formatParameterValue(format, v); })
                              .withValueFromStringFunction([format](const juce::String& t)
                                                           { return parseParameterText(format, t); });
        return std::make_unique<juce::AudioParameterFloat>(
            id, declaration.name,
            juce::NormalisableRange<float>(declaration.minimum, declaration.maximum, declaration.step,
                                           declaration.skew, false),
            declaration.defaultValue, attributes);
    }
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& declaration : ParameterDeclarations::table)
        layout.add(makeParameter(declaration));
    return layout;
}
