/*
 * Checks RealFft against a directly summed transform, known cosines and its own round trips. The
 * caller fills getTimeData, calls forward, reads real and imaginary parts in pairs from
 * getBinData, and an inverse writes the time data again; both arrays belong to the object and are
 * reused by each transform. Further tests build instances on several threads at once and compare
 * the plans made with and without the built-in wisdom, a setting switched by static calls and not
 * held by an instance.
 */
#include "dsp/RealFft.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TestMath::pi;

float testSignal(int n, int size)
{
    // Deterministic and not band-limited, with a DC offset so bin 0 matters.
    const auto x = static_cast<double>(n) / size;
    // The 0.37 cycles per sample do not fit a whole number of periods into these sizes, so energy
    // spreads over many bins. At the largest size, 2048, n * 7919 reaches about 16 million, well
    // inside int.
    return static_cast<float>(0.2 + 0.5 * std::sin(2.0 * pi * 3.0 * x + 0.4) +
                              0.3 * std::cos(2.0 * pi * 0.37 * n) + ((n * 7919) % 13) / 26.0);
}

std::vector<float> testInput(int size)
{
    std::vector<float> input(static_cast<size_t>(size));
    for (int n = 0; n < size; ++n)
        input[static_cast<size_t>(n)] = testSignal(n, size);
    return input;
}

class RealFftOrderTest : public ::testing::TestWithParam<int>
{
};

TEST_P(RealFftOrderTest, ForwardGivesUnscaledNonNegativeBinsInterleaved)
{
    const auto order = GetParam();
    RealFft fft(order);
    const auto size = fft.getSize();
    ASSERT_EQ(size, 1 << order);
    ASSERT_EQ(fft.getNumBins(), size / 2 + 1);

    const auto input = testInput(size);
    std::copy(input.begin(), input.end(), fft.getTimeData());
    fft.forward();

    double peak = 0.0;
    for (int k = 0; k <= size / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < size; ++n)
        {
            // Reducing k * n modulo size first keeps the angle within one turn, where sin and cos
            // lose no accuracy: for size 8, k = 3, n = 5, 15 becomes 7.
            const auto phase = 2.0 * pi * static_cast<double>((static_cast<int64_t>(k) * n) % size) / size;
            re += input[static_cast<size_t>(n)] * std::cos(phase);
            im -= input[static_cast<size_t>(n)] * std::sin(phase);
        }
        peak = std::max(peak, std::hypot(re, im));
        // Unscaled bins grow with the size, so the allowed error grows too: about 0.02 at 2048.
        const auto tolerance = 1.0e-5 * size;
        EXPECT_NEAR(fft.getBinData()[2 * k], re, tolerance) << "bin " << k;
        EXPECT_NEAR(fft.getBinData()[2 * k + 1], im, tolerance) << "bin " << k;
    }
    EXPECT_GT(peak, 0.1 * size);
    EXPECT_EQ(fft.getBinData()[1], 0.0f);        // DC has no imaginary part
    // Nyquist is bin size / 2, so its pair sits at size and size + 1: for size 8, the last two of
    // 10 floats.
    EXPECT_EQ(fft.getBinData()[size + 1], 0.0f); // nor has Nyquist

    // The time data survives the forward transform.
    EXPECT_TRUE(std::equal(input.begin(), input.end(), fft.getTimeData()));
}

TEST_P(RealFftOrderTest, InverseIsScaledByOneOverSize)
{
    const auto order = GetParam();
    RealFft fft(order);
    const auto size = fft.getSize();

    // Round trip.
    const auto input = testInput(size);
    std::copy(input.begin(), input.end(), fft.getTimeData());
    fft.forward();
    fft.inverse();
    for (int n = 0; n < size; ++n)
        EXPECT_NEAR(fft.getTimeData()[n], input[static_cast<size_t>(n)], 1.0e-5) << "sample " << n;

    // One bin of height size / 2 comes back as a unit cosine; DC of height size as the constant 1.
    const auto bin = std::max(1, size / 8);
    // Clears what the round trip left in the bins. The max above matters for size 4, where size /
    // 8 is 0 and the cosine would land on DC.
    std::fill(fft.getBinData(), fft.getBinData() + 2 * fft.getNumBins(), 0.0f);
    fft.getBinData()[0] = static_cast<float>(size);
    // The mirrored bin is implied and adds an equal half: 2 * (size / 2) / size = 1.
    fft.getBinData()[2 * bin] = static_cast<float>(size) / 2.0f;
    fft.inverse();
    for (int n = 0; n < size; ++n)
        EXPECT_NEAR(fft.getTimeData()[n], 1.0 + std::cos(2.0 * pi * bin * n / size), 1.0e-5)
            << "sample " << n;
}

TEST_P(RealFftOrderTest, UnscaledInverseTimesOneOverSizeIsExactlyTheInverse)
{
    const auto order = GetParam();
    RealFft fft(order);
    const auto size = fft.getSize();
    const auto input = testInput(size);

    const auto roundTrip = [&](bool scaled)
    {
        // The input is loaded and transformed anew on each call, so neither inverse depends on
        // what the other left behind.
        std::copy(input.begin(), input.end(), fft.getTimeData());
        fft.forward();
        if (scaled)
            fft.inverse();
        else
            fft.inverseUnscaled();
        return std::vector<float>(fft.getTimeData(), fft.getTimeData() + size);
    };
    const auto scaled = roundTrip(true);
    const auto unscaled = roundTrip(false);
    const auto scale = 1.0f / static_cast<float>(size);
    for (int n = 0; n < size; ++n)
    {
        const auto i = static_cast<size_t>(n);
        ASSERT_NEAR(unscaled[i] / static_cast<double>(size), input[i], 1.0e-5) << "sample " << n;
        // The size is a power of two, so 1 / size is exact (0.125 for 8) and the product only
        // shifts the exponent. That is why equality can be demanded here.
        ASSERT_EQ(unscaled[i] * scale, scaled[i]) << "sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, RealFftOrderTest, ::testing::Values(2, 3, 5, 8, 11));

TEST(RealFftTest, InstancesBuiltOnManyThreadsAtOnceAllWork)
{
    // Plans are made under one process-wide lock; without it concurrent planning corrupts FFTW's tables.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                for (int round = 0; round < 25; ++round)
                {
                    // Orders run from 4 to 11, and in the same round the six threads have six
                    // different ones, so plans of different sizes are made side by side.
                    const auto order = 4 + (t + round) % 8;
                    RealFft fft(order);
                    const auto size = fft.getSize();
                    // Stays strictly between DC and Nyquist, where a unit cosine gives size / 2:
                    // for size 16 the bins are 1 to 7.
                    const auto bin = 1 + round % (size / 2 - 1);
                    for (int n = 0; n < size; ++n)
                        fft.getTimeData()[n] = static_cast<float>(std::cos(2.0 * pi * bin * n / size));
                    fft.forward();
                    for (int k = 0; k < fft.getNumBins(); ++k)
                    {
                        const auto expected = k == bin ? size / 2.0 : 0.0;
                        if (std::abs(fft.getBinData()[2 * k] - expected) > 1.0e-3 ||
                            std::abs(fft.getBinData()[2 * k + 1]) > 1.0e-3)
                            ++failures;
                    }
                }
            });
    // The threads hold a reference to failures, so all must end before it is read or goes out of
    // scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
} // namespace

namespace
{
// The built-in wisdom must lead FFTW to the plans it would estimate itself: anything else would change the
// output's last bits between a process that had it and one that did not.
TEST(RealFftWisdom, PlansWhatEstimatingWouldForEverySizeThePlugInUses)
{
    for (const auto order : {10, 11, 12, 13})
    {
        RealFft::startPlanning(false);
        std::string estimated;
        {
            const RealFft fft(order);
            estimated = fft.describePlans();
        }
        // The first fft is already destroyed, so no plan made in the other mode is alive when the
        // mode changes.
        RealFft::startPlanning(true);
        const RealFft fft(order);
        if (!RealFft::builtInWisdomTaken())
            GTEST_SKIP()
                << "this FFTW build does not take the built-in wisdom; scripts/make-fft-wisdom makes it anew";
        EXPECT_EQ(fft.describePlans(), estimated)
            << "order " << order << ": scripts/make-fft-wisdom makes it anew";
    }
    RealFft::startPlanning(true);
}
} // namespace
