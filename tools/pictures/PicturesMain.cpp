// Draws the built-in pictures, each made for how the mask hears it: a column is a moment of the scan cycle
// (left to right), a row a band on the log axis from 30 Hz (bottom) to 18 kHz (top); red acts on the left
// channel, blue on the right, green on both, brightness is gain. One cell per pixel, so nothing is lost to
// resampling. A built-in sequence's frames, meant to be heard one after the other, are "name.1.png",
// "name.2.png" and so on beside them. The PNGs are committed: tessarine_pictures OUTPUT_FOLDER
// (scripts/make-pictures).
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
constexpr int width = 160;
constexpr int height = 120;
constexpr double lowestHz = 30.0;
constexpr double highestHz = 18000.0;

// Where a cell sits: t in [0, 1) across the cycle, hz the centre of its band.
struct Cell
{
    double t;
    double hz;
    int x;
    int y;
};

using Painter = std::function<juce::Colour(const Cell&)>;

juce::Colour grey(double level)
{
    const auto v = static_cast<juce::uint8>(juce::jlimit(0.0, 255.0, std::round(255.0 * level)));
    return juce::Colour(v, v, v);
}

juce::Colour stereo(double left, double right)
{
    // left = (red + green) / 2, right = (blue + green) / 2: green carries what both share.
    const auto both = std::min(left, right);
    const auto level = [](double v)
    { return static_cast<juce::uint8>(juce::jlimit(0.0, 255.0, std::round(255.0 * v))); };
    return juce::Colour(level(2.0 * left - both), level(both), level(2.0 * right - both));
}

// Position on the log-frequency axis, 0 at 30 Hz and 1 at 18 kHz.
double axis(double hz)
{
    return std::log(hz / lowestHz) / std::log(highestHz / lowestHz);
}

// A gate that is open for the first `duty` of each of `steps` equal steps, with 2-cell ramps against clicks.
double gate(double t, double steps, double duty)
{
    const auto phase = std::fmod(t * steps, 1.0);
    const auto ramp = 2.0 * steps / width;
    if (phase < ramp)
        return phase / ramp;
    if (phase < duty)
        return 1.0;
    return std::max(0.0, 1.0 - (phase - duty) / ramp);
}

// A band around centreHz, widthOctaves wide, with soft shoulders.
double band(double hz, double centreHz, double widthOctaves)
{
    const auto distance = std::abs(std::log2(hz / centreHz)) / (0.5 * widthOctaves);
    return distance < 1.0 ? 1.0 : std::max(0.0, 1.0 - 2.0 * (distance - 1.0));
}

double noteHz(double midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

// Deterministic noise per cell, so a redraw makes the same file.
double hash(int x, int y, int salt)
{
    auto h = static_cast<juce::uint32>(x * 73856093 ^ y * 19349663 ^ salt * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h & 0xffffu) / 65535.0;
}

struct Picture
{
    const char* file;
    Painter paint;
};

const Picture pictures[] = {
    {"gate-quarters", [](const Cell& c) { return grey(gate(c.t, 4, 0.55)); }},
    {"gate-eighths", [](const Cell& c) { return grey(gate(c.t, 8, 0.5)); }},
    {"gate-sixteenths", [](const Cell& c) { return grey(gate(c.t, 16, 0.5)); }},
    // Open on every third sixteenth: the dotted-eighth pulse across the bar.
    {"dotted-eighths", [](const Cell& c) { return grey(gate(c.t * 16.0 / 3.0, 1, 0.4)); }},
    // Twelve triplet eighths, accents on the beats, the others thinner in the highs.
    {"triplet-steps",
     [](const Cell& c)
     {
         const auto step = static_cast<int>(c.t * 12.0);
         const auto top = step % 3 == 0 ? 1.0 : 0.55;
         return grey(gate(c.t, 12, 0.6) * (axis(c.hz) <= top ? 1.0 : 0.0));
     }},
    {"rising-sweep",
     [](const Cell& c) { return grey(band(c.hz, lowestHz * std::pow(highestHz / lowestHz, c.t), 1.6)); }},
    {"falling-sweep",
     [](const Cell& c) { return grey(band(c.hz, highestHz * std::pow(lowestHz / highestHz, c.t), 1.6)); }},
    // Eighths alternating left and right.
    {"ping-pong",
     [](const Cell& c)
     {
         const auto open = gate(c.t, 8, 0.8);
         return static_cast<int>(c.t * 8.0) % 2 == 0 ? stereo(open, 0.0) : stereo(0.0, open);
     }},
    // Teeth a third of an octave apart that drift up by one tooth over the cycle, like a slow phaser.
    {"comb",
     [](const Cell& c)
     {
         const auto teeth = std::log2(c.hz / lowestHz) * 3.0 - c.t;
         return grey(0.5 + 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * teeth));
     }},
    // Two formants moving through a, e, i, o, u.
    {"vowels",
     [](const Cell& c)
     {
         static const double formants[5][2] = {{800, 1200}, {450, 2000}, {300, 2500}, {500, 900}, {320, 800}};
         const auto& f = formants[static_cast<int>(c.t * 5.0) % 5];
         return grey(std::max({band(c.hz, f[0], 0.6), band(c.hz, f[1], 0.6), 0.15 * band(c.hz, 150.0, 1.0)}));
     }},
    // Am, F, C, G: the chord tones and their octaves, a quarter each.
    {"chord-stack",
     [](const Cell& c)
     {
         static const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
         const auto& chord = chords[static_cast<int>(c.t * 4.0) % 4];
         double level = 0.0;
         for (int octave = -2; octave <= 3; ++octave)
             for (const auto note : chord)
                 level = std::max(level, band(c.hz, noteHz(note + 12.0 * octave), 0.12));
         return grey(level);
     }},
    // An arpeggio climbing a minor pentatonic in eighths.
    {"staircase",
     [](const Cell& c)
     {
         static const int steps[8] = {57, 60, 62, 64, 67, 69, 72, 74};
         const auto step = static_cast<int>(c.t * 8.0) % 8;
         return grey(gate(c.t, 8, 0.85) * std::max(band(c.hz, noteHz(steps[step]), 0.35),
                                                   band(c.hz, noteHz(steps[step] + 12), 0.25)));
     }},
    // Sparse short drops, each a cell or two wide, some left, some right.
    {"rain",
     [](const Cell& c)
     {
         const auto drop = hash(c.x / 2, c.y / 3, 11);
         if (drop < 0.965)
             return grey(0.0);
         const auto side = hash(c.x / 2, c.y / 3, 12);
         return side < 0.33 ? stereo(1.0, 0.2) : side < 0.66 ? stereo(0.2, 1.0) : grey(1.0);
     }},
    // Thirty-seconds that thin out to quarters over the bar.
    {"thinning-stutter",
     [](const Cell& c)
     {
         const double rates[4] = {32, 16, 8, 4};
         return grey(gate(c.t, rates[static_cast<int>(c.t * 4.0) % 4], 0.45));
     }},
    // Lows on the first and third beats, highs on the second and fourth: a half-time groove.
    {"half-time",
     [](const Cell& c)
     {
         const auto beat = static_cast<int>(c.t * 4.0) % 4;
         const auto low = axis(c.hz) < axis(250.0);
         const auto high = axis(c.hz) > axis(1500.0);
         const auto open = gate(c.t, 4, beat % 2 == 0 ? 0.45 : 0.3);
         return grey(open * ((beat % 2 == 0) == low ? 1.0 : (high || low ? 0.1 : 0.35)));
     }},
    // Each beat fades in from silence: the duck of a side-chained compressor.
    {"pump", [](const Cell& c) { return grey(std::pow(std::fmod(c.t * 4.0, 1.0), 0.6)); }},
    // A low-pass whose edge rises over half the cycle and falls back.
    {"filter-wave",
     [](const Cell& c)
     {
         const auto edge = 0.15 + 0.8 * (0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * c.t));
         return grey(juce::jlimit(0.0, 1.0, (edge - axis(c.hz)) * 12.0 + 0.5));
     }},
    // Cells scattered left and right, denser in the middle of the spectrum.
    {"stereo-scatter",
     [](const Cell& c)
     {
         const auto density = 0.3 + 0.5 * std::sin(juce::MathConstants<double>::pi * axis(c.hz));
         const auto cell = hash(c.x / 4, c.y / 4, 21);
         if (cell > density)
             return grey(0.0);
         return hash(c.x / 4, c.y / 4, 22) < 0.5 ? stereo(1.0, 0.0) : stereo(0.0, 1.0);
     }},
};

// A sequence's frames, each painted knowing which frame it is (from 0).
struct Sequence
{
    const char* file;
    int frames;
    std::function<juce::Colour(const Cell&, int frame)> paint;
};

const Sequence sequences[] = {
    // A bar of sixteenths per frame, a different pattern each: straight, busier, a 3-3-2 lilt, a fill.
    {"gate-variations", 4,
     [](const Cell& c, int frame)
     {
         static const char* bars[4] = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x.", "x..x..x.x..x..x.",
                                       "x.x.x.x.xxxxxxxx"};
         const auto step = static_cast<int>(c.t * 16.0) % 16;
         return grey(bars[frame][step] == 'x' ? gate(c.t, 16, 0.6) : 0.0);
     }},
    // A riser from the bottom whose top climbs a quarter of the axis further each cycle.
    {"climbing-sweep", 4,
     [](const Cell& c, int frame)
     {
         const auto top = (frame + 1) / 4.0 - 0.125;
         return grey(band(c.hz, lowestHz * std::pow(highestHz / lowestHz, c.t * top), 1.2));
     }},
    // C, Am, F, G: a bass root below the chord tones in four octaves, re-struck softly on each beat.
    {"chord-progression", 4,
     [](const Cell& c, int frame)
     {
         static const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
         static const int bass[4] = {36, 33, 29, 31};
         double level = band(c.hz, noteHz(bass[frame]), 0.15);
         for (int octave = 0; octave < 4; ++octave)
             for (const auto note : chords[frame])
                 level = std::max(level, band(c.hz, noteHz(note + 12.0 * octave), 0.15));
         const auto strike = 1.0 - std::fmod(c.t * 4.0, 1.0);
         return grey(level * (0.75 + 0.25 * strike * strike));
     }},
    // Quarters, eighths, sixteenths, thirty-seconds: a stutter that doubles each cycle as the highs open.
    {"stutter-build", 4,
     [](const Cell& c, int frame)
     {
         const auto highs = axis(c.hz) <= 0.55 + 0.15 * frame ? 1.0 : 0.3;
         return grey(gate(c.t, 4 << frame, 0.5) * highs);
     }},
    // Eighths then sixteenths bouncing between the sides, which trade places every frame.
    {"side-trade", 4,
     [](const Cell& c, int frame)
     {
         const auto steps = frame < 2 ? 8.0 : 16.0;
         const auto open = gate(c.t, steps, 0.7);
         const auto leftNow = (static_cast<int>(c.t * steps) + frame) % 2 == 0;
         return leftNow ? stereo(open, 0.0) : stereo(0.0, open);
     }},
    // One vowel a frame, a, e, i, o, u: its two formants held, over a faint voice.
    {"vowel-sequence", 5,
     [](const Cell& c, int frame)
     {
         static const double formants[5][2] = {{800, 1200}, {450, 2000}, {300, 2500}, {500, 900}, {320, 800}};
         const auto& f = formants[frame];
         return grey(
             std::max({band(c.hz, f[0], 0.35), band(c.hz, f[1], 0.35), 0.2 * band(c.hz, 150.0, 1.0)}));
     }},
};

juce::Image draw(const Painter& paint)
{
    juce::Image image(juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(
                x, y,
                paint({(x + 0.5) / width,
                       lowestHz * std::pow(highestHz / lowestHz, (height - 1 - y + 0.5) / height), x, y}));
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out) && out.getStatus().wasOk();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tessarine_pictures OUTPUT_FOLDER" << std::endl;
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }
    const auto write = [&folder](const juce::String& name, const Painter& paint)
    {
        const auto file = folder.getChildFile(name + ".png");
        if (writePng(draw(paint), file))
            return true;
        std::cerr << "cannot write " << file.getFullPathName() << std::endl;
        return false;
    };
    for (const auto& picture : pictures)
        if (!write(picture.file, picture.paint))
            return 1;
    for (const auto& sequence : sequences)
        for (int frame = 0; frame < sequence.frames; ++frame)
            if (!write(juce::String(sequence.file) + "." + juce::String(frame + 1),
                       [&sequence, frame](const Cell& c) { return sequence.paint(c, frame); }))
                return 1;
    std::cout << "wrote " << std::size(pictures) << " pictures and " << std::size(sequences)
              << " sequences into " << folder.getFullPathName() << std::endl;
    return 0;
}
