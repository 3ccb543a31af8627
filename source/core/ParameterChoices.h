#pragma once

#include "dsp/MaskGain.h"
#include "dsp/PostChainParams.h"
#include "dsp/ScanClock.h"
#include "image/Settings.h"

#include <array>
#include <cstddef>

// The choices of the choice parameters: the codes the code acts on, each tied to the text a user sees, and
// the beats or sizes some of them stand for.
// Codes of the choices that only this layer acts on.
enum class ScanSync : int
{
    host,
    free,
    midi // each note-on starts the cycle over
};
enum class ScanLength : int
{
    halfBar,
    oneBar,
    twoBars,
    fourBars,
    eightBars
};
enum class View : int
{
    eqCurve,
    spectrum,
    spectrogram
};
// The mask filter's frame size.
enum class Resolution : int
{
    tight,
    standard,
    fine,
    ultra
};

// How a picture sequence moves from frame to frame.
enum class Advance : int
{
    hold,
    eachCycle,
    everyTwoCycles,
    everyFourCycles,
    random,
    midi
};
// When a newly chosen frame takes over.
enum class FrameSwitch : int
{
    atOnce,
    nextBeat,
    nextCycle
};

enum class DelayDivision : int
{
    d32,
    d16t,
    d16,
    d16d,
    d8t,
    d8,
    d8d,
    d4t,
    d4,
    d4d,
    d2t,
    d2,
    d2d,
    bar
};

// One choice's text and the code it stands for.
struct ChoiceText
{
    int code;
    const char* text;
};

template <typename Code> constexpr ChoiceText choice(Code code, const char* text)
{
    return {static_cast<int>(code), text};
}

// A choice parameter's value is its text's position, so the texts must run in code order.
template <std::size_t n> constexpr bool inCodeOrder(const ChoiceText (&texts)[n])
{
    for (std::size_t i = 0; i < n; ++i)
        if (texts[i].code != static_cast<int>(i))
            return false;
    return true;
}

namespace ChoiceTexts
{
using ImageEngine::Distortion;
using ImageEngine::Treatment;
inline constexpr ChoiceText treatment[]{
    choice(Treatment::raw, "Raw"),       choice(Treatment::gray, "Gray"),
    choice(Treatment::dither, "Dither"), choice(Treatment::halftone, "Half"),
    choice(Treatment::ascii, "Ascii"),   choice(Treatment::poster, "Poster"),
    choice(Treatment::edge, "Edge")};
inline constexpr ChoiceText distortion[]{
    choice(Distortion::none, "None"),         choice(Distortion::shuffle, "Shuffle"),
    choice(Distortion::shift, "Shift"),       choice(Distortion::mirror, "Mirror"),
    choice(Distortion::dissolve, "Dissolve"), choice(Distortion::swap, "Swap"),
    choice(Distortion::glitch, "Glitch"),     choice(Distortion::reduce, "Reduce")};
inline constexpr ChoiceText maskMode[]{choice(MaskGain::gateMode, "Gate"), choice(MaskGain::eqMode, "EQ")};
inline constexpr ChoiceText scanSync[]{choice(ScanSync::host, "Host"), choice(ScanSync::free, "Free"),
                                       choice(ScanSync::midi, "MIDI")};
inline constexpr ChoiceText scanLength[]{
    choice(ScanLength::halfBar, "1/2 Bar"), choice(ScanLength::oneBar, "1 Bar"),
    choice(ScanLength::twoBars, "2 Bars"), choice(ScanLength::fourBars, "4 Bars"),
    choice(ScanLength::eightBars, "8 Bars")};
inline constexpr ChoiceText scanDirection[]{choice(ScanClock::forward, "Forward"),
                                            choice(ScanClock::reverse, "Reverse"),
                                            choice(ScanClock::pingPong, "Ping-Pong")};
inline constexpr ChoiceText view[]{choice(View::eqCurve, "EQ Curve"), choice(View::spectrum, "Spectrum"),
                                   choice(View::spectrogram, "Spectrogram")};
inline constexpr ChoiceText delayDivision[]{
    choice(DelayDivision::d32, "1/32"), choice(DelayDivision::d16t, "1/16T"),
    choice(DelayDivision::d16, "1/16"), choice(DelayDivision::d16d, "1/16D"),
    choice(DelayDivision::d8t, "1/8T"), choice(DelayDivision::d8, "1/8"),
    choice(DelayDivision::d8d, "1/8D"), choice(DelayDivision::d4t, "1/4T"),
    choice(DelayDivision::d4, "1/4"),   choice(DelayDivision::d4d, "1/4D"),
    choice(DelayDivision::d2t, "1/2T"), choice(DelayDivision::d2, "1/2"),
    choice(DelayDivision::d2d, "1/2D"), choice(DelayDivision::bar, "1 Bar")};
inline constexpr ChoiceText reverbType[]{choice(ReverbType::plate, "Plate"), choice(ReverbType::hall, "Hall"),
                                         choice(ReverbType::nonLinear, "NonLinear"),
                                         choice(ReverbType::gated, "Gated")};
inline constexpr ChoiceText resolution[]{
    choice(Resolution::tight, "Tight"), choice(Resolution::standard, "Standard"),
    choice(Resolution::fine, "Fine"), choice(Resolution::ultra, "Ultra")};
inline constexpr ChoiceText advance[]{choice(Advance::hold, "Hold"),
                                      choice(Advance::eachCycle, "Each cycle"),
                                      choice(Advance::everyTwoCycles, "Every 2 cycles"),
                                      choice(Advance::everyFourCycles, "Every 4 cycles"),
                                      choice(Advance::random, "Random"),
                                      choice(Advance::midi, "MIDI")};
inline constexpr ChoiceText frameSwitch[]{choice(FrameSwitch::atOnce, "At once"),
                                          choice(FrameSwitch::nextBeat, "Next beat"),
                                          choice(FrameSwitch::nextCycle, "Next cycle")};
inline constexpr ChoiceText eqMode[]{choice(EqMode::bell, "Bell"), choice(EqMode::highPass, "High-pass"),
                                     choice(EqMode::lowPass, "Low-pass")};

static_assert(inCodeOrder(treatment) && inCodeOrder(distortion) && inCodeOrder(maskMode) &&
              inCodeOrder(scanSync) && inCodeOrder(scanLength) && inCodeOrder(scanDirection) &&
              inCodeOrder(view) && inCodeOrder(delayDivision) && inCodeOrder(reverbType) &&
              inCodeOrder(eqMode) && inCodeOrder(resolution) && inCodeOrder(advance) &&
              inCodeOrder(frameSwitch));
} // namespace ChoiceTexts

// Quarter-note beats per scan length; 1/2 bar to 8 bars of 4/4.
constexpr std::array<double, std::size(ChoiceTexts::scanLength)> scanLengthBeats{2.0, 4.0, 8.0, 16.0, 32.0};

// The mask filter's frame size per resolution, as a power of two: 1024 to 8192 samples.
constexpr std::array<int, std::size(ChoiceTexts::resolution)> resolutionOrders{10, 11, 12, 13};

// Quarter-note beats per delay division; triplets are 2/3, dotted 3/2 of the straight value.
constexpr std::array<double, std::size(ChoiceTexts::delayDivision)> delayDivisionBeats{
    0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 4.0 / 3.0, 2.0, 3.0, 4.0};
