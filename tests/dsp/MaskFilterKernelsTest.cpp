/*
 * Checks that every kernel set this CPU can run agrees with the plain code, first through whole
 * filter renders and then pass by pass against formulas written out in the tests. Most comparisons
 * are exact, so a set may differ in speed but not in its results. The last tests change the mask
 * while one filter is playing and compare its later output with a filter that had the new mask
 * from the start, which shows whether columns kept from the old mask are still used.
 */
#include "dsp/FastTanh.h"
#include "dsp/MaskFilter.h"
#include "dsp/MaskFilterKernels.h"
#include "dsp/MaskGain.h"
#include "image/MaskSampling.h"
#include "MaskFilterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace MaskFilterFixtures;

namespace
{
using ImageEngine::Mask;

// ---------------------------------------------------------------------------------------------------------
// The loops chosen by the CPU give the plain loops' bits

Audio kernelsRender(const MaskFilterKernels::Set& kernels, int order, const Mask& mask, int mode)
{
    // The length doubles with each order, from 6144 samples at order 10 to 49152 at order 13.
    const auto input = stereoNoise(6 << order);
    auto filter = std::make_unique<MaskFilter>(order, kernels);
    filter->prepare(44100.0);
    // The host block sizes are uneven on purpose: 0 makes an empty process call, and 2000 is cut
    // into sub-blocks of 1024 and 976.
    return runFilter(*filter, input, {{7, 1024, 300, 0, 2000}}, &mask, mode, 0.8f, movingClock(3.0, 44100.0));
}

TEST(MaskFilterKernelsTest, EverySetThisCpuRunsRendersThePlainSetsSamples)
{
    const auto sets = MaskFilterKernels::available();
    ASSERT_FALSE(sets.empty());
    ASSERT_EQ(std::string(sets.front()->name), "plain");
    const auto& best = MaskFilterKernels::best();
    // Compares addresses, so best() must return the very object that available() lists last.
    EXPECT_EQ(&best, sets.back()) << "the widest set is chosen";

    const auto mask = pictureMask();
    for (int order = 10; order <= 13; ++order)
        for (const auto mode : {gate, eq})
        {
            const auto plain = kernelsRender(*sets.front(), order, mask, mode);
            ASSERT_GT(maxDifference(plain[0], plain[1]), 1.0e-3f); // channels read their own planes
            // The plain set is in this list too, so it is rendered a second time and must repeat
            // itself exactly.
            for (const auto* set : sets)
            {
                const auto wide = kernelsRender(*set, order, mask, mode);
                for (size_t ch = 0; ch < 2; ++ch)
                    EXPECT_TRUE(wide[ch] == plain[ch])
                        << set->name << ", order " << order << ", mode " << mode << ", channel " << ch;
            }
        }
}

// The engine's passes: every set against the plain formulas, on lengths that end mid-vector and on values
// that reach past full scale, NaN and infinities included.
TEST(MaskFilterKernelsTest, EngineSamplePassesGiveThePlainFormulasBitsInEverySet)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // 67 leaves three samples over after vectors of 4, 8 or 16, so the tail handling of each width
    // runs. The counts below also stop just before and just after 16.
    std::vector<float> source(67), dry(67);
    for (size_t i = 0; i < source.size(); ++i)
    {
        source[i] = 2.5f * std::sin(0.37f * static_cast<float>(i)) - 0.2f;
        dry[i] = std::cos(0.11f * static_cast<float>(i));
    }
    source[3] = nan;
    source[20] = inf;
    source[21] = -inf;
    source[22] = -0.0f;

    // Comparing bytes tells -0 from 0 and lets identical NaNs match, neither of which == would do.
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b)
    { return std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0; };
    for (const auto* set : MaskFilterKernels::available())
        for (const auto count : {0, 1, 15, 16, 17, 67})
        {
            const auto n = static_cast<size_t>(count);
            // Both copies keep the source beyond the count, and the comparison covers all 67
            // samples, so a write past the count fails as well.
            auto zeroed = source, expectZeroed = source;
            set->zeroNonFinite(zeroed.data(), count);
            for (size_t i = 0; i < n; ++i)
                expectZeroed[i] = std::isfinite(source[i]) ? source[i] : 0.0f;
            EXPECT_TRUE(same(zeroed, expectZeroed)) << set->name << ", " << count;

            // Starts from the zeroed samples, so within the count the fade sees only finite
            // values. The buffer has weight 0.3 and dry has 0.7.
            auto faded = expectZeroed, expectFaded = expectZeroed;
            set->crossfade(faded.data(), dry.data(), 0.3f, count);
            for (size_t i = 0; i < n; ++i)
                expectFaded[i] = (1.0f - 0.3f) * dry[i] + 0.3f * expectZeroed[i];
            EXPECT_TRUE(same(faded, expectFaded)) << set->name << ", " << count;

            auto held = source, expectHeld = source;
            set->gainToFullScale(held.data(), 1.7f, count);
            for (size_t i = 0; i < n; ++i)
                expectHeld[i] = juce::jlimit(-1.0f, 1.0f, 1.7f * source[i]);
            // NaN never equals itself, so it is left out here and checked separately below. The
            // infinities must land on 1 and -1.
            for (size_t i = 0; i < n; ++i)
            {
                if (!std::isnan(source[i]))
                {
                    EXPECT_EQ(held[i], expectHeld[i]) << set->name << ", " << count << ", sample " << i;
                }
            }
            EXPECT_TRUE(std::isnan(held[3]) || count <= 3) << set->name;
            int above = 0;
            // The comparison is strict and on magnitude: both infinities count, and NaN does not
            // because it compares false.
            for (size_t i = 0; i < n; ++i)
                above += std::abs(source[i]) > 0.9f ? 1 : 0;
            EXPECT_EQ(set->countAbove(source.data(), 0.9f, count), above) << set->name << ", " << count;

            // Filled with 7 so that any output written past the count shows up, since the check
            // below covers the whole vector.
            std::vector<float> shaped(source.size(), 7.0f), expectShaped(source.size(), 7.0f);
            set->driveShape(source.data(), shaped.data(), 10.0f, 1.25f, count);
            for (size_t i = 0; i < n; ++i)
                expectShaped[i] = fastTanh(10.0f * source[i]) * 1.25f;
            // Where NaN is expected any NaN passes, whatever its bits. Every other sample must
            // match bit for bit.
            for (size_t i = 0; i < source.size(); ++i)
                EXPECT_TRUE(std::isnan(expectShaped[i])
                                ? std::isnan(shaped[i])
                                : std::memcmp(&shaped[i], &expectShaped[i], sizeof(float)) == 0)
                    << set->name << ", " << count << ", sample " << i;

            EXPECT_TRUE(std::equal(held.begin() + count, held.end(), source.begin() + count,
                                   [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
                << set->name << ": nothing past the count";
        }
}

TEST(MaskFilterKernelsTest, GainsFollowMaskGainsLawForEveryBin)
{
    // Values across [0, 1] and a little beyond, an odd number of bins as every frame has.
    constexpr int numBins = 37;
    std::vector<float> lower(numBins + MaskFilterKernels::overhang), upper(lower.size());
    for (int k = 0; k < numBins; ++k)
    {
        // Runs from -0.1 to 1.1, so some blended values fall outside the mask's normal range and
        // the kernels must treat them as MaskGain does.
        lower[static_cast<size_t>(k)] = -0.1f + 1.2f * hashToUnit(static_cast<uint32_t>(k));
        upper[static_cast<size_t>(k)] = hashToUnit(static_cast<uint32_t>(k + 100));
    }
    constexpr float columnFraction = 0.3f;
    for (const auto* set : MaskFilterKernels::available())
        for (const auto mode : {gate, eq})
            for (const auto depth : {0.0f, 0.55f, 1.0f})
            {
                std::vector<float> bins(2 * numBins);
                // Refilled for every combination because the gains are applied in place. The
                // values cycle through -2 to 2, zero included.
                for (size_t i = 0; i < bins.size(); ++i)
                    bins[i] = static_cast<float>(i % 5) - 2.0f;
                const auto original = bins;
                set->applyGains(mode, depth, lower.data(), upper.data(), columnFraction, bins.data(),
                                numBins);
                for (int k = 0; k < numBins; ++k)
                {
                    const auto i = static_cast<size_t>(k);
                    // The expected gain is built one bin at a time: blend the two columns at 0.3,
                    // then apply the mode's law. Both floats of a bin are scaled by that same
                    // gain.
                    const auto value = ImageEngine::maskBlend(lower[i], upper[i], columnFraction);
                    const auto gain = MaskGain::forMode(mode, value, depth);
                    ASSERT_EQ(bins[2 * i], original[2 * i] * gain) << set->name << " bin " << k;
                    ASSERT_EQ(bins[2 * i + 1], original[2 * i + 1] * gain) << set->name << " bin " << k;
                }
            }
}

// ---------------------------------------------------------------------------------------------------------
// The columns a filter keeps between frames

// Once every frame in the overlap was made with the mask played after the switch, the output must be what a
// filter that had that mask all along gives, bit for bit. playing holds `first` before the switch and is then
// rewritten to `next`; the clock brings a new column only every dozen hops, so the filter keeps its columns.
void expectTheNewMaskPlays(const Mask& first, Mask& playing, const Mask& next)
{
    // This leaves three delays of output after the switch. The first is skipped in the exact
    // comparison because frames made with the old mask still overlap into it.
    const int switchAt = 2 * delay;
    const auto input = stereoNoise(5 * delay);
    const auto clock = movingClock(0.05, 48000.0);
    auto filter = std::make_unique<MaskFilter>();
    filter->prepare(48000.0);
    playing = first;
    // Both parts get the same mask pointer, and its contents are replaced between them, so the
    // filter can't notice the change from the address.
    const auto afterSwitch =
        runSwitched(*filter, input, switchAt, &playing, &playing, gate, clock, [&] { playing = next; });
    // The fresh filter plays the whole input and only then is its output cut, so its clock
    // position and signal history match those of the switched run.
    const auto allAlong = tailOf(runFresh(48000.0, input, &next, gate, 1.0f, clock), switchAt);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE(
            std::equal(afterSwitch[ch].begin() + delay, afterSwitch[ch].end(), allAlong[ch].begin() + delay))
            << "channel " << ch << " is " << maxDifference(afterSwitch[ch], allAlong[ch], delay) << " off";
        EXPECT_GT(maxDifference(afterSwitch[ch], allAlong[ch]), 1.0e-3f); // the old mask shaped the overlap
    }
}

TEST(MaskFilterColumnCacheTest, AMaskRewrittenInPlaceIsReadAfresh)
{
    const auto first = pictureMask();
    const auto next =
        makeMask(160, 120,
                 [](int plane, int c, int r)
                 { return hashToUnit(static_cast<uint32_t>(777 + (plane * 160 + c) * 120 + r)); });
    Mask playing;
    // With room reserved up front, assigning either picture can reuse the same storage, so the
    // cell addresses need not change either.
    playing.left.reserve(first.left.size());
    playing.right.reserve(first.right.size());
    expectTheNewMaskPlays(first, playing, next); // one address, two pictures
}

TEST(MaskFilterColumnCacheTest, FewerRowsStartingWithTheSameValuesAreReadWithTheirOwnAxis)
{
    // Each column of the shorter mask holds the first rows of the taller one's: the same floats at the start
    // of each column, read at other row positions.
    const auto value = [](int plane, int c, int r)
    { return hashToUnit(static_cast<uint32_t>(4242 + (plane * 160 + c) * 120 + r)); };
    const auto tall = makeMask(160, 120, value);
    // The value function still steps 120 per column, so each column here equals the first 60 rows
    // of the tall one. Row 30 holds the same float in both, but it lies about halfway down this
    // mask and a quarter down the other.
    const auto shortMask = makeMask(160, 60, value);
    Mask playing;
    expectTheNewMaskPlays(tall, playing, shortMask);
}
} // namespace
