#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Value-text code of a float parameter.
enum class ValueFormat : int
{
    Plain = 0,
    Percent = 1,
    Decibels = 2,
    Hertz = 3,
    Milliseconds = 4,
    Integer = 5,
    Degrees = 6
};

juce::String formatParameterValue(ValueFormat format, float value);
float parseParameterText(ValueFormat format, const juce::String& text);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

namespace Choices
{
extern const juce::StringArray treatment;
extern const juce::StringArray distortion;
extern const juce::StringArray maskMode;
extern const juce::StringArray scanSync;
extern const juce::StringArray scanLength;
extern const juce::StringArray scanDirection;
extern const juce::StringArray view;
extern const juce::StringArray delayDivision;
extern const juce::StringArray reverbType;
extern const juce::StringArray eqMode;
} // namespace Choices

// Host order of the parameters; the processor reads them by this index.
namespace Param
{
enum Index : int
{
    treatment,
    grayBright,
    grayContrast,
    ditherThreshold,
    ditherSpread,
    halfDot,
    halfAngle,
    asciiSize,
    asciiInvert,
    posterLevels,
    edgeStrength,
    edgeInvert,
    distortion,
    shuffleLocality,
    shiftRange,
    shiftLock,
    mirrorH,
    mirrorV,
    dissolveFade,
    glitchBands,
    glitchCorrupt,
    distSeed,
    maskMode,
    depth,
    scanSync,
    scanLength,
    scanDir,
    scanRate,
    mix,
    level,
    inputGain,
    view,
    fxDriveOn,
    fxDrive,
    fxDriveTone,
    fxDriveMix,
    fxDelayOn,
    fxDelaySync,
    fxDelayDiv,
    fxDelayTime,
    fxDelayFb,
    fxDelayMix,
    fxReverbOn,
    fxReverbType,
    fxReverbSize,
    fxReverbDamp,
    fxReverbMix,
    fxEqOn,
    fxEq1Freq,
    fxEq1Q,
    fxEq1Gain,
    fxEq1Mode,
    fxEq2Freq,
    fxEq2Q,
    fxEq2Gain,
    fxEq3Freq,
    fxEq3Q,
    fxEq3Gain,
    fxEq3Mode
};
} // namespace Param

constexpr int numParameters = 59;
constexpr int numImageParameters = 22;

// Quarter-note beats per "scan_length" choice: 1/2 bar to 8 bars of 4/4.
constexpr std::array<double, 5> scanLengthBeats{2.0, 4.0, 8.0, 16.0, 32.0};

// Quarter-note beats per "fx_delay_div" choice; triplets are 2/3, dotted 3/2 of the straight value.
constexpr std::array<double, 14> delayDivisionBeats{
    0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 4.0 / 3.0, 2.0, 3.0, 4.0};

constexpr std::array<float, 3> eqDefaultFrequencies{100.0f, 1000.0f, 8000.0f};

extern const std::array<const char*, numImageParameters> imageParameterIds;
extern const std::array<const char*, 3> eqFrequencyIds;
extern const std::array<const char*, 3> eqQIds;
extern const std::array<const char*, 3> eqGainIds;
// Node 2 is always a bell: its entry is empty.
extern const std::array<const char*, 3> eqModeIds;

// Index into a constant table with a choice value clamped to the table.
template <typename Table> auto tableAt(const Table& table, float choice)
{
    const auto last = static_cast<int>(table.size()) - 1;
    return table[static_cast<size_t>(juce::jlimit(0, last, static_cast<int>(choice)))];
}
