#pragma once

#include <array>
#include <cstdint>

// Mode codes of an EQ node; any other value plays as a bell.
namespace EqMode
{
enum Code : std::int32_t
{
    bell,
    highPass,
    lowPass
};
} // namespace EqMode

// Reverb characters; values above gated play as gated.
namespace ReverbType
{
enum Code : std::int32_t
{
    plate,
    hall,
    nonLinear,
    gated
};
} // namespace ReverbType

// Settings of one EQ node for one sub-block.
struct EqNodeParams
{
    std::int32_t mode = EqMode::bell;
    float frequencyHz = 1000.0f;
    float q = 0.71f;
    float gainDb = 0.0f;
};

// Settings of the whole post chain, made from the parameters before every sub-block. The defaults, a
// starting point for the stages' own tests, are the parameters' (a test holds them to it).
struct PostChainParams
{
    bool driveOn = false;
    float drive = 0.3f;
    float driveToneHz = 8000.0f;
    float driveMix = 1.0f;

    bool delayOn = false;
    float delayTimeMs = 350.0f;
    float delayFeedback = 0.35f;
    float delayMix = 0.3f;

    bool reverbOn = false;
    std::int32_t reverbType = ReverbType::plate;
    float reverbSize = 0.5f;
    float reverbDamping = 0.5f;
    float reverbMix = 0.25f;

    bool eqOn = true;
    std::array<EqNodeParams, 3> eqNodes{EqNodeParams{EqMode::bell, 100.0f, 0.71f, 0.0f},
                                        EqNodeParams{EqMode::bell, 1000.0f, 0.71f, 0.0f},
                                        EqNodeParams{EqMode::bell, 8000.0f, 0.71f, 0.0f}};
};
