// The comb loops chosen by the CPU against the engine's own, bit for bit.
#include "dsp/ReverbCombKernels.h"
#include "dsp/ReverbStage.h"
#include "dsp/StereoReverbEngine.h"

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Channels
{
    std::vector<float> left, right;
};

// Noise, an impulse, then silence for the tails, long enough for every line to wrap many times.
Channels combTestSignal(int length, unsigned seed)
{
    // A fixed seed gives every render of one type and rate the same input, so differences can come
    // only from the loops.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Channels c{std::vector<float>(static_cast<size_t>(length)),
               std::vector<float>(static_cast<size_t>(length))};
    for (int i = 0; i < length / 3; ++i)
    {
        c.left[static_cast<size_t>(i)] = noise(rng);
        c.right[static_cast<size_t>(i)] = 0.5f * noise(rng);
    }
    // At 44.1 kHz the noise ends at sample 22050 and this impulse comes at 33075, so it rings into
    // the noise's tail and is followed by silence.
    c.left[static_cast<size_t>(length / 2)] = 1.0f;
    return c;
}

// Odd block lengths, some past the engine's chunk, with the settings moving (size, damping, freeze) between
// blocks so that the ramps run through the combs too.
Channels render(const ReverbCombKernels::Set* set, std::int32_t type, double rate, bool stereo)
{
    StereoReverbEngine engine;
    // A null set selects the engine's own loops, which serve as the reference.
    engine.useCombKernels(set);
    engine.setParameters(ReverbStage::engineSettings(type, 0.3f, 0.2f));
    engine.setSampleRate(rate);

    auto signal = combTestSignal(static_cast<int>(1.5 * rate), 11u + static_cast<unsigned>(type));
    const int blocks[] = {1, 3, 37, 129, 511, 700, 5, 255};
    const auto length = static_cast<int>(signal.left.size());
    int b = 0;
    for (int pos = 0; pos < length; ++b)
    {
        const auto n = std::min(blocks[b % 8], length - pos);
        // Sizes repeat every 5 blocks, dampings every 3, lengths every 8 and freezing every 11.
        // These share no factor, so a combination returns only after 1320 blocks, more than one
        // render reaches.
        auto p = ReverbStage::engineSettings(type, static_cast<float>(b % 5) * 0.2f,
                                             static_cast<float>(b % 3) * 0.4f);
        // p is built anew for each block, so a freeze lasts one block and the next one releases
        // it.
        if (b % 11 == 7)
            p.freezeMode = 1.0f;
        engine.setParameters(p);
        if (stereo)
            engine.processStereo(signal.left.data() + pos, signal.right.data() + pos, n);
        else
            engine.processMono(signal.left.data() + pos, n);
        pos += n;
    }
    return signal;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, while
    // identical NaNs count as equal.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ReverbCombKernelsTest, TheWidestSetThisCpuRunsIsChosen)
{
    const auto sets = ReverbCombKernels::available();
    if (sets.empty())
    {
        EXPECT_EQ(ReverbCombKernels::widest(), nullptr);
        return;
    }
    // Pins the order of the list as well: the widest set must come last.
    EXPECT_EQ(ReverbCombKernels::widest(), sets.back());
}

TEST(ReverbCombKernelsTest, EverySetThisCpuRunsRendersThePlainLoopsSamples)
{
    const auto sets = ReverbCombKernels::available();
    if (sets.empty())
        GTEST_SKIP() << "this CPU runs no wider set";

    for (const auto* set : sets)
        for (const auto type : AudioTestHelpers::allReverbTypes)
            for (const auto rate : {44100.0, 48000.0})
                for (const auto stereo : {true, false})
                {
                    SCOPED_TRACE(std::string(set->name) + " type " + std::to_string(type) + " rate " +
                                 std::to_string(rate) + (stereo ? " stereo" : " mono"));
                    // Both renders build their own engine and signal, so no state passes between
                    // them. In mono the right channel is never handed to the engine, so there the
                    // left one carries the comparison.
                    const auto plain = render(nullptr, type, rate, stereo);
                    const auto wide = render(set, type, rate, stereo);
                    EXPECT_TRUE(sameBits(plain.left, wide.left));
                    EXPECT_TRUE(sameBits(plain.right, wide.right));
                }
}
} // namespace
