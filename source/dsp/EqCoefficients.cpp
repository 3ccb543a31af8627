/*
 * Turns equaliser settings into second-order filter coefficients and works out how strongly such
 * filters pass a given frequency. A node's frequency and Q are clamped first, then its mode picks
 * a design, which takes its cosine and alpha from shapeFor and divides everything by a0. The
 * magnitude functions build on those same coefficients, so a drawn curve follows the node
 * settings. Nothing is stored between calls.
 */
#include "EqCoefficients.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

struct SectionShape
{
    double cw;
    double alpha;
};

SectionShape shapeFor(double frequencyHz, double q, double sampleRate) noexcept
{
    const auto w0 = twoPi * frequencyHz / sampleRate;
    // Needs q above zero and a frequency between 0 and half the rate: the sine is then positive,
    // so alpha is too, and a0 cannot reach zero in the designs below.
    return {std::cos(w0), std::sin(w0) / (2.0 * q)};
}

EqCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}
} // namespace

// Written so that a NaN lands on the lower bound instead of reaching the filter.
double clampEqFrequency(double frequencyHz, double sampleRate) noexcept
{
    return frequencyHz >= 10.0 ? std::min(frequencyHz, 0.49 * sampleRate) : 10.0;
}

double clampEqQ(double q) noexcept
{
    return q >= 0.1 ? std::min(q, 20.0) : 0.1;
}

EqCoefficients makeBellCoefficients(double frequencyHz, double q, double gainDb, double sampleRate) noexcept
{
    const auto s = shapeFor(frequencyHz, q, sampleRate);
    // Divided by 40, not 20, because the gain at the centre is a squared: +12 dB gives a = 1.995
    // and a peak of 3.98. At 0 dB a is 1, numerator and denominator match, and the section is
    // flat.
    const auto a = std::pow(10.0, gainDb / 40.0);
    return normalised(1.0 + s.alpha * a, -2.0 * s.cw, 1.0 - s.alpha * a, 1.0 + s.alpha / a, -2.0 * s.cw,
                      1.0 - s.alpha / a);
}

EqCoefficients makeHighPassCoefficients(double frequencyHz, double q, double sampleRate) noexcept
{
    const auto s = shapeFor(frequencyHz, q, sampleRate);
    // The numerator sums to zero at DC, which blocks it, while at Nyquist it equals the
    // denominator, giving a gain of one.
    return normalised((1.0 + s.cw) / 2.0, -(1.0 + s.cw), (1.0 + s.cw) / 2.0, 1.0 + s.alpha, -2.0 * s.cw,
                      1.0 - s.alpha);
}

EqCoefficients makeLowPassCoefficients(double frequencyHz, double q, double sampleRate) noexcept
{
    const auto s = shapeFor(frequencyHz, q, sampleRate);
    // Mirror of the high-pass: gain one at DC, zero at Nyquist.
    return normalised((1.0 - s.cw) / 2.0, 1.0 - s.cw, (1.0 - s.cw) / 2.0, 1.0 + s.alpha, -2.0 * s.cw,
                      1.0 - s.alpha);
}

EqCoefficients makeEqNodeCoefficients(const EqNodeParams& node, double sampleRate) noexcept
{
    const auto f = clampEqFrequency(static_cast<double>(node.frequencyHz), sampleRate);
    const auto q = clampEqQ(static_cast<double>(node.q));

    switch (node.mode)
    {
    case EqMode::highPass:
        return makeHighPassCoefficients(f, q, sampleRate);
    case EqMode::lowPass:
        return makeLowPassCoefficients(f, q, sampleRate);
    default:
        return makeBellCoefficients(f, q, static_cast<double>(node.gainDb), sampleRate);
    }
}

double eqMagnitudeAt(const EqCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const auto w = twoPi * frequencyHz / sampleRate;
    // Stands for a delay of one sample at this frequency, a point on the unit circle; its square
    // is the two-sample delay.
    const auto z1 = std::polar(1.0, -w);
    const auto z2 = z1 * z1;
    const auto numerator = c.b0 + c.b1 * z1 + c.b2 * z2;
    const auto denominator = 1.0 + c.a1 * z1 + c.a2 * z2;
    return std::abs(numerator) / std::abs(denominator);
}

double eqNodeMagnitude(const EqNodeParams& node, double frequencyHz, double sampleRate) noexcept
{
    return eqMagnitudeAt(makeEqNodeCoefficients(node, sampleRate), frequencyHz, sampleRate);
}

double eqCurveMagnitude(const std::array<EqNodeParams, 3>& nodes, double frequencyHz,
                        double sampleRate) noexcept
{
    // A copy, so that forcing the bell mode leaves the caller's node as it was.
    auto middle = nodes[1];
    middle.mode = EqMode::bell;
    return eqNodeMagnitude(nodes[0], frequencyHz, sampleRate) *
           eqNodeMagnitude(middle, frequencyHz, sampleRate) *
           eqNodeMagnitude(nodes[2], frequencyHz, sampleRate);
}
