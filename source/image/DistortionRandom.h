#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace ImageEngine
{
// The random source of the distortions. Ranges, shuffles and fractions are made from the raw
// Mersenne Twister output by our own fixed rules rather than the standard library's distributions,
// whose results differ between library vendors: a saved project must sound the same everywhere.
class DistortionRandom
{
public:
    explicit DistortionRandom(std::uint32_t seed);

    // The generator seed of one distortion call; the distortion index enters so that two
    // distortions with the same user seed do not share a sequence.
    static std::uint32_t seedFor(std::int32_t distortion, std::int32_t distSeed) noexcept;

    // Uniform in lo..hi inclusive (lo <= hi); multiply-shift with rejection of the biased low part.
    int randomInt(int lo, int hi);

    // Forward Fisher-Yates: k - 1 accepted draws for k entries.
    void shuffleInPlace(std::vector<int>& list);

    // A fraction in [0, 1) from the top 24 bits of one draw.
    float randomUnit();

private:
    std::uint32_t next();

    std::mt19937 engine;
};
} // namespace ImageEngine
