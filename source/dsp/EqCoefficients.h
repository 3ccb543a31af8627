#pragma once

#include "PostChainParams.h"

#include <array>

// One second-order section, normalised so that a0 = 1.
struct EqCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Frequency and Q as the filters use them: 10 Hz .. 0.49 x rate keeps the sections away from DC and
// Nyquist, Q 0.1 .. 20 keeps alpha finite and non-zero.
double clampEqFrequency(double frequencyHz, double sampleRate) noexcept;
double clampEqQ(double q) noexcept;

// Audio EQ Cookbook sections; the inputs are used as given (no clamping).
EqCoefficients makeBellCoefficients(double frequencyHz, double q, double gainDb, double sampleRate) noexcept;
EqCoefficients makeHighPassCoefficients(double frequencyHz, double q, double sampleRate) noexcept;
EqCoefficients makeLowPassCoefficients(double frequencyHz, double q, double sampleRate) noexcept;

// The section a node plays: frequency and Q clamped, mode 1 high-pass, 2 low-pass, anything else bell.
EqCoefficients makeEqNodeCoefficients(const EqNodeParams& node, double sampleRate) noexcept;

// |H| of a section at a frequency.
double eqMagnitudeAt(const EqCoefficients& c, double frequencyHz, double sampleRate) noexcept;

// |H| of one node at a frequency, exactly as the audio path filters it.
double eqNodeMagnitude(const EqNodeParams& node, double frequencyHz, double sampleRate) noexcept;

// |H| of the three nodes in series; the middle node is a bell whatever its mode says.
double eqCurveMagnitude(const std::array<EqNodeParams, 3>& nodes, double frequencyHz,
                        double sampleRate) noexcept;
