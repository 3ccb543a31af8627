/*
 * Turns raw 32-bit Mersenne Twister draws into integers in a range, shuffled lists and fractions.
 * All of them advance one engine, and a rejected draw costs another, so the order of calls after
 * seeding decides every later result.
 */
#include "DistortionRandom.h"

#include <utility>

namespace ImageEngine
{
DistortionRandom::DistortionRandom(std::uint32_t seed) : engine(seed) {}

std::uint32_t DistortionRandom::seedFor(std::int32_t distortion, std::int32_t distSeed) noexcept
{
    // Unsigned arithmetic: out-of-range values wrap instead of overflowing.
    return static_cast<std::uint32_t>(distortion) * 101u + static_cast<std::uint32_t>(distSeed) * 7919u + 13u;
}

std::uint32_t DistortionRandom::next()
{
    return static_cast<std::uint32_t>(engine());
}

int DistortionRandom::randomInt(int lo, int hi)
{
    const auto n =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(lo) + 1);
    auto product = static_cast<std::uint64_t>(next()) * n;
    auto low = static_cast<std::uint32_t>(product);
    // The threshold is below n, so a low part of n or more passes without the modulo. With n = 3
    // the threshold is 1, and only a low part of 0 is drawn again.
    if (low < n)
    {
        const std::uint32_t threshold = (0u - n) % n; // (2^32 - n) mod n
        while (low < threshold)
        {
            product = static_cast<std::uint64_t>(next()) * n;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(product >> 32));
}

void DistortionRandom::shuffleInPlace(std::vector<int>& list)
{
    constexpr std::uint64_t maxDraw = 0xFFFFFFFFull;
    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto bound = static_cast<std::uint64_t>(i) + 1;
        std::uint64_t draw = next();
        // Drops the incomplete last run of remainders, which would favour small indices: for i = 2
        // only 0xFFFFFFFF is drawn again.
        while (!(draw / bound < maxDraw / bound || maxDraw % bound == static_cast<std::uint64_t>(i)))
            draw = next();

        const auto j = static_cast<size_t>(draw % bound);
        if (j != i)
            std::swap(list[i], list[j]);
    }
}

float DistortionRandom::randomUnit()
{
    // A float holds 24 bits exactly, so the largest result is 1 - 2^-24 and no rounding reaches 1.
    constexpr float twoToMinus24 = 1.0f / 16777216.0f;
    return static_cast<float>(next() >> 8) * twoToMinus24;
}
} // namespace ImageEngine
