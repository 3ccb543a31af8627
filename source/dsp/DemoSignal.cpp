/*
 * Mixes a decaying kick, hats, a saw chord and faint noise sample by sample into a two-channel
 * buffer. Each layer is shaped by the time since the last beat or eighth, and one noise generator
 * feeds hats, bed and channel noise in turn, so the order of the draws is part of the result.
 */
#include "DemoSignal.h"

#include <cmath>
#include <random>

juce::AudioBuffer<float> makeDemoSignal(double sampleRate, double seconds)
{
    const auto length = static_cast<int>(sampleRate * seconds);
    juce::AudioBuffer<float> buffer(2, length);
    buffer.clear();
    // The fixed seed makes equal arguments give the same buffer on every call.
    std::mt19937 rng(2024);
    const auto noise = [&rng]
    { return static_cast<float>(rng()) / static_cast<float>(std::mt19937::max()) * 2.0f - 1.0f; };

    const double beat = 60.0 / 120.0;
    const double chord[] = {110.0, 138.59, 164.81, 220.0};
    const double twoPi = juce::MathConstants<double>::twoPi;
    // Accumulated rather than computed from t, because the kick's frequency moves every sample,
    // from 155 Hz on the beat towards 45 Hz.
    double kickPhase = 0.0;
    float hatState = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const auto t = static_cast<double>(i) / sampleRate;
        const auto sinceBeat = std::fmod(t, beat);
        const auto sinceEighth = std::fmod(t, beat / 2.0);

        // Kick: a falling sine with a fast decay on every beat.
        kickPhase += twoPi * (45.0 + 110.0 * std::exp(-sinceBeat * 30.0)) / sampleRate;
        const auto kick = 0.6 * std::sin(kickPhase) * std::exp(-sinceBeat * 9.0);

        // Hats: high-passed noise bursts on the eighths.
        const auto white = noise();
        // The difference from the previous noise sample weakens low frequencies and keeps high
        // ones.
        const auto high = white - hatState;
        hatState = white;
        const auto hat = 0.18 * high * std::exp(-sinceEighth * 40.0);

        // Chord: band-limited-ish saws rich in harmonics, slowly swelling.
        double saw = 0.0;
        for (const auto f : chord)
            for (int h = 1; h <= 24 && f * h < sampleRate * 0.45; ++h)
                saw += std::sin(twoPi * f * h * t) / h;
        // One swell lasts eight beats, 4 s, and runs between 0 and 1, so the pad's gain moves
        // between 0.4 and 1.0 of its level.
        const auto swell = 0.5 + 0.5 * std::sin(twoPi * t / (8.0 * beat));
        const auto pad = 0.035 * saw * (0.4 + 0.6 * swell);

        const auto bed = 0.02 * noise();
        const auto mono = static_cast<float>(kick + hat + pad + bed);
        buffer.setSample(0, i, mono + 0.02f * noise());
        buffer.setSample(1, i, mono + 0.02f * noise());
    }
    return buffer;
}
