/*
 * Builds a compile-time table of parameter declarations and derives lookups, ID lists and the JUCE
 * layout from it. Small constexpr builders fill in one declaration each, and image or post wraps
 * the result to attach the function that writes the value into a settings struct. A row's position
 * equals its Param::Index, which a static_assert enforces, so values and declarations are reached
 * by plain indexing. Values travel as floats in the parameter's own units; codes and switches are
 * recovered from them with code, on, choiceCode or tableAt.
 */
#pragma once

#include "ParameterChoices.h"
#include "dsp/MaskGain.h"
#include "dsp/PostChainParams.h"
#include "dsp/ScanClock.h"
#include "image/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

// Every parameter is declared once, in ParameterDeclarations::table below: its ID, name, range, default,
// value text and, for a choice, its texts tied to the codes the code acts on. Everything else (the host's
// layout, the reads on the audio thread, the image and post-chain settings, the editor's bindings, the
// command line) is made from the table.

// Value-text code of a float parameter.
enum class ValueFormat : int
{
    // Percent is the one format whose text differs in scale from the value throughout: 0.35 is
    // shown as "35 %" and typed text is divided by 100 again. Hertz changes scale only once the
    // rounded number reaches 1000.
    Plain = 0,
    Percent = 1,
    Decibels = 2,
    Hertz = 3,
    Milliseconds = 4,
    Integer = 5,
    Degrees = 6
};

// Picks the rounding and the unit from the format. The text is rounded, so parsing it back need
// not give the same value: 0.354 as Percent shows "35 %", which parses to 0.35.
juce::String formatParameterValue(ValueFormat format, float value);
// Takes the number at the start of the text and undoes the format's scaling. For Hertz a letter k
// anywhere, in either case, multiplies by 1000, so "1.50 kHz" gives 1500 while "440 Hz" stays 440.
// The result is not limited to the parameter's range here.
float parseParameterText(ValueFormat format, const juce::String& text);

// Host order of the parameters; the processor reads them by this index.
namespace Param
{
// Unscoped inside a namespace, so an index converts to int and can subscript the table directly. A
// new entry needs its table row at the same position, or the static_assert below stops the build.
// Inserting one in the middle also shifts the position of the later parameters in the host's list.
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
    distortion, // how the picture's cells are rearranged; the drive stage is fxDrive*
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
    fxEq3Mode,
    resolution,
    advance,
    frame,
    frameSwitch,
    // Not a parameter: as the last enumerator it equals the number of those before it, so it has
    // to stay last.
    count
};
} // namespace Param

// Sizes the value array in ParameterValues, which therefore has one slot for each table row.
constexpr int numParameters = Param::count;

// The delay's echo spacing in milliseconds when it follows the tempo; slower than 20 BPM plays as 20.
double syncedDelayMs(float divisionChoice, double bpm) noexcept;

// Decides which JUCE class makeParameter creates and which fields it reads: a number uses its
// range, step, skew and format, a choice its texts and automatable flag, a toggle little more than
// its default.
enum class ParameterKind
{
    number,
    choice,
    toggle
};

// How a parameter's value reaches the stage that uses it; each is a one-line write into the settings.
using ImageWrite = void (*)(ImageEngine::Settings&, float);
using PostChainWrite = void (*)(PostChainParams&, float);

// The builders below set the first four fields and then just what their kind needs, so the
// initialisers here are what the remaining fields end up with. The strings and choice texts are
// held as bare pointers and must outlive the declaration; the table's rows use string literals and
// namespace-level arrays.
struct ParameterDeclaration
{
    Param::Index index;
    const char* id;
    const char* name;
    ParameterKind kind;
    // In the parameter's own units, not normalised. For a toggle the 0 to 1 initialisers already
    // are the right range.
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    // JUCE's range skew: 1 is linear, and below 1 gives the low end more of the control's travel.
    // With 20 to 20000 Hz and a skew of 0.25, the halfway position is 0.5 to the power 4, or
    // 0.0625 of the span, which is about 1269 Hz instead of 10010 Hz.
    float skew = 1.0f;
    // Zero means continuous; otherwise JUCE snaps values to multiples of the step counted from the
    // minimum.
    float step = 0.0f;
    ValueFormat format = ValueFormat::Plain;
    const ChoiceText* choices = nullptr;
    int numChoices = 0;
    // Set by choiceOf and passed on by makeParameter for choices alone.
    bool automatable = true;
    // Null when the picture does not use the value. Besides being called by imageSettings, a
    // non-null pointer is what puts the parameter into imageParameterIds.
    ImageWrite toImage = nullptr;
    // Null when the value does not go straight into the post chain; postChain then skips the row.
    PostChainWrite toPostChain = nullptr;
};

namespace ParameterDeclarations
{
using F = ValueFormat;

// Step comes before skew in the arguments, so a row that wants a skew has to spell out a step
// first, as the frequency rows do with 0.0f.
constexpr ParameterDeclaration number(Param::Index index, const char* id, const char* name, float minimum,
                                      float maximum, float defaultValue, ValueFormat format,
                                      float step = 0.0f, float skew = 1.0f)
{
    ParameterDeclaration s{index, id, name, ParameterKind::number};
    s.minimum = minimum;
    s.maximum = maximum;
    s.defaultValue = defaultValue;
    s.skew = skew;
    s.step = step;
    s.format = format;
    return s;
}

// A whole-number control: steps of one, shown as an integer.
constexpr ParameterDeclaration whole(Param::Index index, const char* id, const char* name, float minimum,
                                     float maximum, float defaultValue, ValueFormat format = F::Integer)
{
    // The step of 1 makes JUCE snap to whole numbers, so 45.3 on the halftone angle becomes 45.
    // The value is still stored as a float.
    return number(index, id, name, minimum, maximum, defaultValue, format, 1.0f);
}

// Taking the texts as an array reference lets the compiler deduce n, so the number of choices
// follows the text list by itself. The default is a code, which has to be a position in that list.
template <std::size_t n>
constexpr ParameterDeclaration choiceOf(Param::Index index, const char* id, const char* name,
                                        const ChoiceText (&texts)[n], int defaultCode,
                                        bool automatable = true)
{
    ParameterDeclaration s{index, id, name, ParameterKind::choice};
    // Codes start at zero, so four texts give a range of 0 to 3.
    s.maximum = static_cast<float>(n - 1);
    s.defaultValue = static_cast<float>(defaultCode);
    s.choices = texts;
    s.numChoices = static_cast<int>(n);
    s.automatable = automatable;
    return s;
}

// Stores the default as exactly 0 or 1, the two ends that Toggle holds and that the 0.5 threshold
// tells apart.
constexpr ParameterDeclaration toggle(Param::Index index, const char* id, const char* name, bool defaultValue)
{
    ParameterDeclaration s{index, id, name, ParameterKind::toggle};
    s.defaultValue = defaultValue ? 1.0f : 0.0f;
    return s;
}

// Works on a copy and returns it, so it can wrap any builder inside the table's initialiser. The
// lambdas passed in capture nothing, which is what lets them convert to a plain function pointer
// in a constant expression.
constexpr ParameterDeclaration image(ParameterDeclaration s, ImageWrite write)
{
    s.toImage = write;
    return s;
}

// The counterpart of image for the post chain. The two set separate fields, so neither disturbs
// the other.
constexpr ParameterDeclaration post(ParameterDeclaration s, PostChainWrite write)
{
    s.toPostChain = write;
    return s;
}

// Truncates towards zero and does not clamp, unlike choiceCode: 2.0 gives 2, and 2.9 would also
// give 2. It relies on the value already being a whole number within the choices.
constexpr int code(float value)
{
    return static_cast<int>(value);
}
constexpr bool on(float value)
{
    return value > 0.5f;
}

using S = ImageEngine::Settings;
using P = PostChainParams;
namespace T = ChoiceTexts;
} // namespace ParameterDeclarations

// clang-format off
namespace ParameterDeclarations
{
// Row order is the order in which createParameterLayout hands parameters to the host, and the ID
// strings are what saved states are matched by, so changing either affects existing sessions. Rows
// without image or post are read by index instead. Delay sync and division are such rows because
// together they yield one delay time, which postChain computes after running the writes.
inline constexpr ParameterDeclaration table[] = {
    // The picture: how it is re-rendered, then how its cells are rearranged.
    image(choiceOf(Param::treatment, "treatment", "Treatment", T::treatment, 0), [](S& s, float v) { s.treatment = code(v); }),
    image(whole(Param::grayBright, "gray_bright", "Gray Brightness", -100.0f, 100.0f, 0.0f), [](S& s, float v) { s.gray_bright = v; }),
    image(whole(Param::grayContrast, "gray_contrast", "Gray Contrast", -100.0f, 100.0f, 0.0f), [](S& s, float v) { s.gray_contrast = v; }),
    image(whole(Param::ditherThreshold, "dither_threshold", "Dither Threshold", 0.0f, 255.0f, 128.0f), [](S& s, float v) { s.dither_threshold = v; }),
    image(number(Param::ditherSpread, "dither_spread", "Dither Spread", 0.0f, 1.0f, 1.0f, F::Percent), [](S& s, float v) { s.dither_spread = v; }),
    image(whole(Param::halfDot, "half_dot", "Halftone Dot Size", 2.0f, 16.0f, 8.0f), [](S& s, float v) { s.half_dot = v; }),
    image(whole(Param::halfAngle, "half_angle", "Halftone Angle", 0.0f, 90.0f, 45.0f, F::Degrees), [](S& s, float v) { s.half_angle = v; }),
    image(whole(Param::asciiSize, "ascii_size", "Ascii Char Size", 2.0f, 16.0f, 10.0f), [](S& s, float v) { s.ascii_size = v; }),
    image(toggle(Param::asciiInvert, "ascii_invert", "Ascii Invert", false), [](S& s, float v) { s.ascii_invert = on(v); }),
    image(whole(Param::posterLevels, "poster_levels", "Poster Levels", 2.0f, 16.0f, 4.0f), [](S& s, float v) { s.poster_levels = v; }),
    image(whole(Param::edgeStrength, "edge_strength", "Edge Strength", 0.0f, 100.0f, 50.0f), [](S& s, float v) { s.edge_strength = v; }),
    image(toggle(Param::edgeInvert, "edge_invert", "Edge Invert", false), [](S& s, float v) { s.edge_invert = on(v); }),
    image(choiceOf(Param::distortion, "distortion", "Distortion", T::distortion, 0), [](S& s, float v) { s.distortion = code(v); }),
    image(number(Param::shuffleLocality, "shuffle_locality", "Shuffle Locality", 0.0f, 1.0f, 0.0f, F::Percent), [](S& s, float v) { s.shuffle_locality = v; }),
    image(whole(Param::shiftRange, "shift_range", "Shift Range", 1.0f, 10.0f, 3.0f), [](S& s, float v) { s.shift_range = v; }),
    image(toggle(Param::shiftLock, "shift_lock", "Shift Lock Axis", false), [](S& s, float v) { s.shift_lock = on(v); }),
    image(toggle(Param::mirrorH, "mirror_h", "Mirror H Only", false), [](S& s, float v) { s.mirror_h = on(v); }),
    image(toggle(Param::mirrorV, "mirror_v", "Mirror V Only", false), [](S& s, float v) { s.mirror_v = on(v); }),
    image(number(Param::dissolveFade, "dissolve_fade", "Dissolve Fade", 0.0f, 1.0f, 0.0f, F::Percent), [](S& s, float v) { s.dissolve_fade = v; }),
    image(whole(Param::glitchBands, "glitch_bands", "Glitch Bands", 2.0f, 32.0f, 10.0f), [](S& s, float v) { s.glitch_bands = v; }),
    image(number(Param::glitchCorrupt, "glitch_corrupt", "Glitch Corrupt", 0.0f, 1.0f, 0.4f, F::Percent), [](S& s, float v) { s.glitch_corrupt = v; }),
    image(whole(Param::distSeed, "dist_seed", "Distortion Seed", 0.0f, 99.0f, 1.0f), [](S& s, float v) { s.dist_seed = juce::roundToInt(v); }),

    // The mask, the scan and the levels around them.
    choiceOf(Param::maskMode, "mask_mode", "Mask Mode", T::maskMode, MaskGain::gateMode),
    number(Param::depth, "depth", "Strength", 0.0f, 1.0f, 1.0f, F::Percent),
    choiceOf(Param::scanSync, "scan_sync", "Scan Sync", T::scanSync, static_cast<int>(ScanSync::host)),
    choiceOf(Param::scanLength, "scan_length", "Scan Length", T::scanLength, static_cast<int>(ScanLength::oneBar)),
    choiceOf(Param::scanDir, "scan_dir", "Scan Direction", T::scanDirection, ScanClock::forward),
    number(Param::scanRate, "scan_rate", "Scan Rate", 0.02f, 4.0f, 0.25f, F::Hertz, 0.0f, 0.4f),
    number(Param::mix, "mix", "Mix", 0.0f, 1.0f, 1.0f, F::Percent),
    number(Param::level, "level", "Level", -24.0f, 12.0f, 0.0f, F::Decibels),
    number(Param::inputGain, "input_gain", "Input", -24.0f, 12.0f, 0.0f, F::Decibels),
    // The editor's visualiser page: saved with the session, never automated.
    choiceOf(Param::view, "view", "View", T::view, static_cast<int>(View::eqCurve), false),

    // The post chain: drive ("DISTORTION" in the editor), delay, reverb, three-node EQ.
    post(toggle(Param::fxDriveOn, "fx_drive_on", "Distortion On", false), [](P& p, float v) { p.driveOn = on(v); }),
    post(number(Param::fxDrive, "fx_drive", "Distortion Drive", 0.0f, 1.0f, 0.3f, F::Percent), [](P& p, float v) { p.drive = v; }),
    post(number(Param::fxDriveTone, "fx_drive_tone", "Distortion Tone", 200.0f, 20000.0f, 8000.0f, F::Hertz, 0.0f, 0.3f), [](P& p, float v) { p.driveToneHz = v; }),
    post(number(Param::fxDriveMix, "fx_drive_mix", "Distortion Mix", 0.0f, 1.0f, 1.0f, F::Percent), [](P& p, float v) { p.driveMix = v; }),
    post(toggle(Param::fxDelayOn, "fx_delay_on", "Delay On", false), [](P& p, float v) { p.delayOn = on(v); }),
    toggle(Param::fxDelaySync, "fx_delay_sync", "Delay Sync", false),
    choiceOf(Param::fxDelayDiv, "fx_delay_div", "Delay Division", T::delayDivision, static_cast<int>(DelayDivision::d4)),
    post(number(Param::fxDelayTime, "fx_delay_time", "Delay Time", 1.0f, 1500.0f, 350.0f, F::Milliseconds, 0.0f, 0.5f), [](P& p, float v) { p.delayTimeMs = v; }),
    post(number(Param::fxDelayFb, "fx_delay_fb", "Delay Feedback", 0.0f, 0.95f, 0.35f, F::Percent), [](P& p, float v) { p.delayFeedback = v; }),
    post(number(Param::fxDelayMix, "fx_delay_mix", "Delay Mix", 0.0f, 1.0f, 0.3f, F::Percent), [](P& p, float v) { p.delayMix = v; }),
    post(toggle(Param::fxReverbOn, "fx_reverb_on", "Reverb On", false), [](P& p, float v) { p.reverbOn = on(v); }),
    post(choiceOf(Param::fxReverbType, "fx_reverb_type", "Reverb Type", T::reverbType, ReverbType::plate), [](P& p, float v) { p.reverbType = code(v); }),
    post(number(Param::fxReverbSize, "fx_reverb_size", "Reverb Size", 0.0f, 1.0f, 0.5f, F::Percent), [](P& p, float v) { p.reverbSize = v; }),
    post(number(Param::fxReverbDamp, "fx_reverb_damp", "Reverb Damping", 0.0f, 1.0f, 0.5f, F::Percent), [](P& p, float v) { p.reverbDamping = v; }),
    post(number(Param::fxReverbMix, "fx_reverb_mix", "Reverb Mix", 0.0f, 1.0f, 0.25f, F::Percent), [](P& p, float v) { p.reverbMix = v; }),
    post(toggle(Param::fxEqOn, "fx_eq_on", "EQ3 On", true), [](P& p, float v) { p.eqOn = on(v); }),
    post(number(Param::fxEq1Freq, "fx_eq1_freq", "EQ3 Node 1 Frequency", 20.0f, 20000.0f, 100.0f, F::Hertz, 0.0f, 0.25f), [](P& p, float v) { p.eqNodes[0].frequencyHz = v; }),
    post(number(Param::fxEq1Q, "fx_eq1_q", "EQ3 Node 1 Q", 0.3f, 10.0f, 0.71f, F::Plain, 0.0f, 0.5f), [](P& p, float v) { p.eqNodes[0].q = v; }),
    post(number(Param::fxEq1Gain, "fx_eq1_gain", "EQ3 Node 1 Gain", -15.0f, 15.0f, 0.0f, F::Decibels), [](P& p, float v) { p.eqNodes[0].gainDb = v; }),
    post(choiceOf(Param::fxEq1Mode, "fx_eq1_mode", "EQ3 Node 1 Mode", T::eqMode, EqMode::bell), [](P& p, float v) { p.eqNodes[0].mode = code(v); }),
    // Node 2 is always a bell: it has no mode.
    post(number(Param::fxEq2Freq, "fx_eq2_freq", "EQ3 Node 2 Frequency", 20.0f, 20000.0f, 1000.0f, F::Hertz, 0.0f, 0.25f), [](P& p, float v) { p.eqNodes[1].frequencyHz = v; }),
    post(number(Param::fxEq2Q, "fx_eq2_q", "EQ3 Node 2 Q", 0.3f, 10.0f, 0.71f, F::Plain, 0.0f, 0.5f), [](P& p, float v) { p.eqNodes[1].q = v; }),
    post(number(Param::fxEq2Gain, "fx_eq2_gain", "EQ3 Node 2 Gain", -15.0f, 15.0f, 0.0f, F::Decibels), [](P& p, float v) { p.eqNodes[1].gainDb = v; }),
    post(number(Param::fxEq3Freq, "fx_eq3_freq", "EQ3 Node 3 Frequency", 20.0f, 20000.0f, 8000.0f, F::Hertz, 0.0f, 0.25f), [](P& p, float v) { p.eqNodes[2].frequencyHz = v; }),
    post(number(Param::fxEq3Q, "fx_eq3_q", "EQ3 Node 3 Q", 0.3f, 10.0f, 0.71f, F::Plain, 0.0f, 0.5f), [](P& p, float v) { p.eqNodes[2].q = v; }),
    post(number(Param::fxEq3Gain, "fx_eq3_gain", "EQ3 Node 3 Gain", -15.0f, 15.0f, 0.0f, F::Decibels), [](P& p, float v) { p.eqNodes[2].gainDb = v; }),
    post(choiceOf(Param::fxEq3Mode, "fx_eq3_mode", "EQ3 Node 3 Mode", T::eqMode, EqMode::bell), [](P& p, float v) { p.eqNodes[2].mode = code(v); }),

    // Added in state format 3: the mask filter's frame size, fine timing against fine bass.
    choiceOf(Param::resolution, "resolution", "Resolution", T::resolution, static_cast<int>(Resolution::standard)),

    // Added in state format 4: which frame of a picture sequence plays, and when a new one takes over.
    choiceOf(Param::advance, "advance", "Advance", T::advance, static_cast<int>(Advance::hold)),
    whole(Param::frame, "frame", "Frame", 1.0f, 64.0f, 1.0f),
    choiceOf(Param::frameSwitch, "switch", "Switch", T::frameSwitch, static_cast<int>(FrameSwitch::nextBeat)),
};
// clang-format on

constexpr bool inIndexOrder()
{
    // Catches swapped, repeated or skipped rows: if the row for index 5 were missing, the row for
    // 6 would stand at position 5 and fail the comparison.
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (table[i].index != static_cast<int>(i))
            return false;
    // Needed besides the loop, since a table that merely lacks its last rows has every remaining
    // row in the right place.
    return std::size(table) == static_cast<std::size_t>(Param::count);
}
// Turns a misplaced row into a build error. Without it parameterDeclaration would quietly return
// another parameter's range and ID.
static_assert(inIndexOrder(), "the table lists every parameter once, in host order");
} // namespace ParameterDeclarations

// Subscripts without a search or a bounds check, so the index must be a real parameter and not
// Param::count.
constexpr const ParameterDeclaration& parameterDeclaration(Param::Index index)
{
    return ParameterDeclarations::table[index];
}

// The ID hosts and saved states know a parameter by.
constexpr const char* parameterId(Param::Index index)
{
    return parameterDeclaration(index).id;
}

// The declaration of the parameter with this ID; null for an ID no parameter has.
const ParameterDeclaration* findParameterDeclaration(const juce::String& id) noexcept;

// A choice parameter's texts, in code order.
juce::StringArray choiceTexts(Param::Index index);

// A choice value as its code, clamped to the choices.
template <typename Code> Code choiceCode(Param::Index index, float value) noexcept
{
    // Clamps after truncating, so with four choices 7.0 gives 3 and -1.0 gives 0. The index must
    // name a choice parameter: for others numChoices is 0 and the upper limit would fall below the
    // lower one. The enumerators of Code have to be numbered from 0 in the order of the texts.
    return static_cast<Code>(
        juce::jlimit(0, parameterDeclaration(index).numChoices - 1, static_cast<int>(value)));
}

// The image parameters' IDs, in host order.
constexpr int numImageParameters = []
{
    // Counted in a separate pass because the array below needs its size as a constant before it
    // can be filled.
    int n = 0;
    for (const auto& declaration : ParameterDeclarations::table)
        n += declaration.toImage != nullptr ? 1 : 0;
    return n;
}();
constexpr std::array<const char*, numImageParameters> imageParameterIds = []
{
    // Value-initialised, since a constexpr function may not read entries left unset. The loop uses
    // the same test as the count above, so it fills the array exactly; if the two tests drifted
    // apart, null entries would remain or the build would fail.
    std::array<const char*, numImageParameters> ids{};
    size_t n = 0;
    for (const auto& declaration : ParameterDeclarations::table)
        if (declaration.toImage != nullptr)
            ids[n++] = declaration.id;
    return ids;
}();

// The EQ nodes' parameter IDs, node by node. Node 2 is always a bell: its mode entry is empty.
constexpr std::array<const char*, 3> eqFrequencyIds{parameterDeclaration(Param::fxEq1Freq).id,
                                                    parameterDeclaration(Param::fxEq2Freq).id,
                                                    parameterDeclaration(Param::fxEq3Freq).id};
// Positions match PostChainParams::eqNodes, so entry 0 belongs to node 1 in each of these arrays.
constexpr std::array<const char*, 3> eqQIds{parameterDeclaration(Param::fxEq1Q).id,
                                            parameterDeclaration(Param::fxEq2Q).id,
                                            parameterDeclaration(Param::fxEq3Q).id};
constexpr std::array<const char*, 3> eqGainIds{parameterDeclaration(Param::fxEq1Gain).id,
                                               parameterDeclaration(Param::fxEq2Gain).id,
                                               parameterDeclaration(Param::fxEq3Gain).id};
// The middle entry holds the place of node 2 so that node 3's mode stays at position 2, in step
// with the other arrays. It must not be used to look up a parameter.
constexpr std::array<const char*, 3> eqModeIds{parameterDeclaration(Param::fxEq1Mode).id, "",
                                               parameterDeclaration(Param::fxEq3Mode).id};

// Creates new parameter objects on each call, in table order, and the returned layout owns them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Index into a constant table with a choice value clamped to the table.
template <typename Table> auto tableAt(const Table& table, float choice)
{
    // The choice is truncated and then limited to the last position, so in a table of six 9.0
    // reads entry 5 and a negative choice reads entry 0. The table needs at least one entry, as an
    // empty one would make the limit -1. The entry is returned as a copy.
    const auto last = static_cast<int>(table.size()) - 1;
    return table[static_cast<size_t>(juce::jlimit(0, last, static_cast<int>(choice)))];
}
