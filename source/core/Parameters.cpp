#include "Parameters.h"

namespace Choices
{
const juce::StringArray treatment{"Raw", "Gray", "Dither", "Half", "Ascii", "Poster", "Edge"};
const juce::StringArray distortion{"None",     "Shuffle", "Shift",  "Mirror",
                                   "Dissolve", "Swap",    "Glitch", "Reduce"};
const juce::StringArray maskMode{"Gate", "EQ"};
const juce::StringArray scanSync{"Host", "Free"};
const juce::StringArray scanLength{"1/2 Bar", "1 Bar", "2 Bars", "4 Bars", "8 Bars"};
const juce::StringArray scanDirection{"Forward", "Reverse", "Ping-Pong"};
const juce::StringArray view{"EQ Curve", "Spectrum", "Spectrogram"};
const juce::StringArray delayDivision{"1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8",  "1/8D",
                                      "1/4T", "1/4",   "1/4D", "1/2T",  "1/2",  "1/2D", "1 Bar"};
const juce::StringArray reverbType{"Plate", "Hall", "NonLinear", "Gated"};
const juce::StringArray eqMode{"Bell", "High-pass", "Low-pass"};
} // namespace Choices

const std::array<const char*, numImageParameters> imageParameterIds{
    "treatment",     "gray_bright",      "gray_contrast",  "dither_threshold", "dither_spread", "half_dot",
    "half_angle",    "ascii_size",       "ascii_invert",   "poster_levels",    "edge_strength", "edge_invert",
    "distortion",    "shuffle_locality", "shift_range",    "shift_lock",       "mirror_h",      "mirror_v",
    "dissolve_fade", "glitch_bands",     "glitch_corrupt", "dist_seed"};

const std::array<const char*, 3> eqFrequencyIds{"fx_eq1_freq", "fx_eq2_freq", "fx_eq3_freq"};
const std::array<const char*, 3> eqQIds{"fx_eq1_q", "fx_eq2_q", "fx_eq3_q"};
const std::array<const char*, 3> eqGainIds{"fx_eq1_gain", "fx_eq2_gain", "fx_eq3_gain"};
const std::array<const char*, 3> eqModeIds{"fx_eq1_mode", "", "fx_eq3_mode"};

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
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloatParameter(Layout& layout, const juce::String& id, const juce::String& name, float minimum,
                       float maximum, float defaultValue, float skew, ValueFormat format, float interval)
{
    juce::NormalisableRange<float> range(minimum, maximum, interval, skew, false);
    auto attributes =
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction([format](float v, int) { return formatParameterValue(format, v); })
            .withValueFromStringFunction([format](const juce::String& t)
                                         { return parseParameterText(format, t); });
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{id, 1}, name, range,
                                                           defaultValue, attributes));
}

void addChoiceParameter(Layout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, int defaultIndex, bool automatable = true)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        juce::ParameterID{id, 1}, name, choices, defaultIndex,
        juce::AudioParameterChoiceAttributes().withAutomatable(automatable)));
}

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

void addBoolParameter(Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add(std::make_unique<Toggle>(juce::ParameterID{id, 1}, name, defaultValue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using F = ValueFormat;
    Layout layout;

    addChoiceParameter(layout, "treatment", "Treatment", Choices::treatment, 0);
    addFloatParameter(layout, "gray_bright", "Gray Brightness", -100.0f, 100.0f, 0.0f, 1.0f, F::Integer,
                      1.0f);
    addFloatParameter(layout, "gray_contrast", "Gray Contrast", -100.0f, 100.0f, 0.0f, 1.0f, F::Integer,
                      1.0f);
    addFloatParameter(layout, "dither_threshold", "Dither Threshold", 0.0f, 255.0f, 128.0f, 1.0f, F::Integer,
                      1.0f);
    addFloatParameter(layout, "dither_spread", "Dither Spread", 0.0f, 1.0f, 1.0f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "half_dot", "Halftone Dot Size", 2.0f, 16.0f, 8.0f, 1.0f, F::Integer, 1.0f);
    addFloatParameter(layout, "half_angle", "Halftone Angle", 0.0f, 90.0f, 45.0f, 1.0f, F::Degrees, 1.0f);
    addFloatParameter(layout, "ascii_size", "Ascii Char Size", 2.0f, 16.0f, 10.0f, 1.0f, F::Integer, 1.0f);
    addBoolParameter(layout, "ascii_invert", "Ascii Invert", false);
    addFloatParameter(layout, "poster_levels", "Poster Levels", 2.0f, 16.0f, 4.0f, 1.0f, F::Integer, 1.0f);
    addFloatParameter(layout, "edge_strength", "Edge Strength", 0.0f, 100.0f, 50.0f, 1.0f, F::Integer, 1.0f);
    addBoolParameter(layout, "edge_invert", "Edge Invert", false);
    addChoiceParameter(layout, "distortion", "Distortion", Choices::distortion, 0);
    addFloatParameter(layout, "shuffle_locality", "Shuffle Locality", 0.0f, 1.0f, 0.0f, 1.0f, F::Percent,
                      0.0f);
    addFloatParameter(layout, "shift_range", "Shift Range", 1.0f, 10.0f, 3.0f, 1.0f, F::Integer, 1.0f);
    addBoolParameter(layout, "shift_lock", "Shift Lock Axis", false);
    addBoolParameter(layout, "mirror_h", "Mirror H Only", false);
    addBoolParameter(layout, "mirror_v", "Mirror V Only", false);
    addFloatParameter(layout, "dissolve_fade", "Dissolve Fade", 0.0f, 1.0f, 0.0f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "glitch_bands", "Glitch Bands", 2.0f, 32.0f, 10.0f, 1.0f, F::Integer, 1.0f);
    addFloatParameter(layout, "glitch_corrupt", "Glitch Corrupt", 0.0f, 1.0f, 0.4f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "dist_seed", "Distortion Seed", 0.0f, 99.0f, 1.0f, 1.0f, F::Integer, 1.0f);

    addChoiceParameter(layout, "mask_mode", "Mask Mode", Choices::maskMode, 0);
    addFloatParameter(layout, "depth", "Strength", 0.0f, 1.0f, 1.0f, 1.0f, F::Percent, 0.0f);
    addChoiceParameter(layout, "scan_sync", "Scan Sync", Choices::scanSync, 0);
    addChoiceParameter(layout, "scan_length", "Scan Length", Choices::scanLength, 1);
    addChoiceParameter(layout, "scan_dir", "Scan Direction", Choices::scanDirection, 0);
    addFloatParameter(layout, "scan_rate", "Scan Rate", 0.02f, 4.0f, 0.25f, 0.4f, F::Hertz, 0.0f);
    addFloatParameter(layout, "mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "level", "Level", -24.0f, 12.0f, 0.0f, 1.0f, F::Decibels, 0.0f);
    addFloatParameter(layout, "input_gain", "Input", -24.0f, 12.0f, 0.0f, 1.0f, F::Decibels, 0.0f);
    addChoiceParameter(layout, "view", "View", Choices::view, 0, false);

    addBoolParameter(layout, "fx_drive_on", "Distortion On", false);
    addFloatParameter(layout, "fx_drive", "Distortion Drive", 0.0f, 1.0f, 0.3f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "fx_drive_tone", "Distortion Tone", 200.0f, 20000.0f, 8000.0f, 0.3f, F::Hertz,
                      0.0f);
    addFloatParameter(layout, "fx_drive_mix", "Distortion Mix", 0.0f, 1.0f, 1.0f, 1.0f, F::Percent, 0.0f);
    addBoolParameter(layout, "fx_delay_on", "Delay On", false);
    addBoolParameter(layout, "fx_delay_sync", "Delay Sync", false);
    addChoiceParameter(layout, "fx_delay_div", "Delay Division", Choices::delayDivision, 8);
    addFloatParameter(layout, "fx_delay_time", "Delay Time", 1.0f, 1500.0f, 350.0f, 0.5f, F::Milliseconds,
                      0.0f);
    addFloatParameter(layout, "fx_delay_fb", "Delay Feedback", 0.0f, 0.95f, 0.35f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "fx_delay_mix", "Delay Mix", 0.0f, 1.0f, 0.3f, 1.0f, F::Percent, 0.0f);
    addBoolParameter(layout, "fx_reverb_on", "Reverb On", false);
    addChoiceParameter(layout, "fx_reverb_type", "Reverb Type", Choices::reverbType, 0);
    addFloatParameter(layout, "fx_reverb_size", "Reverb Size", 0.0f, 1.0f, 0.5f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "fx_reverb_damp", "Reverb Damping", 0.0f, 1.0f, 0.5f, 1.0f, F::Percent, 0.0f);
    addFloatParameter(layout, "fx_reverb_mix", "Reverb Mix", 0.0f, 1.0f, 0.25f, 1.0f, F::Percent, 0.0f);
    addBoolParameter(layout, "fx_eq_on", "EQ3 On", true);

    for (int node = 0; node < 3; ++node)
    {
        const auto prefix = "EQ3 Node " + juce::String(node + 1) + " ";
        const auto n = static_cast<size_t>(node);
        addFloatParameter(layout, eqFrequencyIds[n], prefix + "Frequency", 20.0f, 20000.0f,
                          eqDefaultFrequencies[n], 0.25f, F::Hertz, 0.0f);
        addFloatParameter(layout, eqQIds[n], prefix + "Q", 0.3f, 10.0f, 0.71f, 0.5f, F::Plain, 0.0f);
        addFloatParameter(layout, eqGainIds[n], prefix + "Gain", -15.0f, 15.0f, 0.0f, 1.0f, F::Decibels,
                          0.0f);
        if (juce::String(eqModeIds[n]).isNotEmpty())
            addChoiceParameter(layout, eqModeIds[n], prefix + "Mode", Choices::eqMode, 0);
    }
    return layout;
}
