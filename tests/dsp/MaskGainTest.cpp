/*
 * Pins down the two laws that turn a mask value and a depth into a linear gain. Hand-worked tables
 * fix the shape of each law, a dense sweep bounds the rounding error of eq, and exact comparisons
 * cover zero depth and mode selection. The last test ties the block form to the per-value form, so
 * the accuracy shown for one carries over to the other.
 */
#include "dsp/MaskGain.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

using namespace MaskFilterFixtures;

namespace
{
// ---------------------------------------------------------------------------------------------------------
// Gain laws

TEST(MaskGainTest, GateFollowsTheSquaredValueScaledByDepth)
{
    struct Case
    {
        float value, depth, expected;
    };
    // The expected gain is 1 - depth * (1 - value^2). For value 0.5 and depth 0.5 that is 1 - 0.5
    // * 0.75 = 0.625.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},   {1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.25f}, {0.5f, 0.5f, 0.625f},
        {0.0f, 0.25f, 0.75f}, {0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(MaskGain::gate(c.value, c.depth), c.expected) << c.value << " depth " << c.depth;
        EXPECT_FLOAT_EQ(MaskGain::forMode(gate, c.value, c.depth), c.expected);
    }
}

TEST(MaskGainTest, EqSpansPlusMinus24DbAtFullDepth)
{
    struct Case
    {
        float value, depth, expectedDb;
    };
    // Depth scales the decibels, not the linear gain: value 0.75 at depth 0.5 gives 0.25 * 48 *
    // 0.5 = 6 dB.
    const Case cases[] = {
        {0.0f, 1.0f, -24.0f}, {0.5f, 1.0f, 0.0f},   {1.0f, 1.0f, 24.0f}, {0.25f, 1.0f, -12.0f},
        {0.75f, 0.5f, 6.0f},  {0.0f, 0.5f, -12.0f}, {1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const auto expected = std::pow(10.0, c.expectedDb / 20.0);
        // The tolerance is relative because the gains run from about 0.063 at -24 dB to about 15.8
        // at +24 dB.
        EXPECT_NEAR(MaskGain::eq(c.value, c.depth), expected, 1.0e-6 * expected)
            << c.value << " depth " << c.depth;
        EXPECT_NEAR(20.0 * std::log10(MaskGain::eq(c.value, c.depth)), c.expectedDb, 1.0e-5);
    }
}

TEST(MaskGainTest, EqStaysWithinFloatRoundingOfThePowerOfTen)
{
    // The law is 10^(dB / 20) with dB = (v - 0.5) * 2 * 24 * depth; compare against it in double precision
    // over every 8-bit picture value, a fine sweep and the depths in between.
    std::vector<float> values;
    for (int k = 0; k <= 255; ++k)
        values.push_back(static_cast<float>(k) / 255.0f);
    for (int k = 0; k <= 4096; ++k)
        values.push_back(static_cast<float>(k) / 4096.0f);

    double worstUlps = 0.0;
    for (auto depth : {0.0f, 0.01f, 0.1f, 0.33f, 0.5f, 0.77f, 0.9f, 1.0f})
        for (auto value : values)
        {
            const auto db = (static_cast<double>(value) - 0.5) * 2.0 * 24.0 * static_cast<double>(depth);
            const auto exact = std::pow(10.0, db / 20.0);
            const auto got = static_cast<double>(MaskGain::eq(value, depth));
            // A float has 23 fraction bits, so the spacing of floats near the exact gain is
            // 2^(exponent - 23). A gain of 15.8 has exponent 3 and a spacing of 2^-20.
            const auto ulp = std::ldexp(1.0, std::ilogb(exact) - 23);
            worstUlps = std::max(worstUlps, std::abs(got - exact) / ulp);
        }
    EXPECT_LE(worstUlps, 5.0);
}

TEST(MaskGainTest, DepthZeroIsExactlyUnityInBothModes)
{
    for (int k = 0; k <= 255; ++k)
    {
        const auto value = static_cast<float>(k) / 255.0f;
        EXPECT_EQ(MaskGain::gate(value, 0.0f), 1.0f);
        EXPECT_EQ(MaskGain::eq(value, 0.0f), 1.0f);
    }
    // The midpoint is 0 dB at full depth as well, and must give exactly 1 without rounding.
    EXPECT_EQ(MaskGain::eq(0.5f, 1.0f), 1.0f);
}

TEST(MaskGainTest, AnyModeButZeroIsEq)
{
    for (int mode : {1, 2, 7, -1})
        EXPECT_EQ(MaskGain::forMode(mode, 0.2f, 0.8f), MaskGain::eq(0.2f, 0.8f)) << mode;
    // The chosen inputs keep the laws apart: gate gives 1 - 0.8 * 0.96 = 0.232, eq about 0.265, so
    // picking the wrong one fails.
    EXPECT_EQ(MaskGain::forMode(0, 0.2f, 0.8f), MaskGain::gate(0.2f, 0.8f));
}

TEST(MaskGainTest, BlockFillMatchesThePerValueLawExactly)
{
    // The editor's curve uses the per-value form, the filter the block form: they must agree bit for bit.
    std::vector<float> values(1025);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = hashToUnit(static_cast<uint32_t>(i));
    // The hashed values need not hit the ends or the midpoint, so these are set by hand.
    values[0] = 0.0f;
    values[1] = 0.5f;
    values[2] = 1.0f;

    std::vector<float> gains(values.size());
    for (int mode : {gate, eq})
        for (auto depth : {0.0f, 0.35f, 1.0f})
        {
            MaskGain::fill(mode, depth, values.data(), gains.data(), static_cast<int>(values.size()));
            // The assertion ends the test at the first mismatch, which avoids up to 6150 reports
            // from one broken law.
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(gains[i], MaskGain::forMode(mode, values[i], depth))
                    << "mode " << mode << " depth " << depth << " value " << values[i];
        }
}
} // namespace
