#pragma once

#include <cstdint>

namespace ImageEngine
{
// Codes of the picture's treatments (how it is re-rendered).
enum class Treatment : int32_t
{
    raw,
    gray,
    dither,
    halftone,
    ascii,
    poster,
    edge
};

// Codes of the picture's distortions (how its cells are rearranged); not the drive stage of the post chain.
enum class Distortion : int32_t
{
    none,
    shuffle,
    shift,
    mirror,
    dissolve,
    swap,
    glitch,
    reduce
};

// The 22 image parameters of one rebuild, named after their parameter IDs. The defaults are the
// parameters' (a test holds them to it).
struct Settings
{
    int32_t treatment = 0;
    float gray_bright = 0.0f;
    float gray_contrast = 0.0f;
    float dither_threshold = 128.0f;
    float dither_spread = 1.0f;
    float half_dot = 8.0f;
    float half_angle = 45.0f;
    float ascii_size = 10.0f;
    bool ascii_invert = false;
    float poster_levels = 4.0f;
    float edge_strength = 50.0f;
    bool edge_invert = false;
    int32_t distortion = 0;
    float shuffle_locality = 0.0f;
    float shift_range = 3.0f;
    bool shift_lock = false;
    bool mirror_h = false;
    bool mirror_v = false;
    float dissolve_fade = 0.0f;
    float glitch_bands = 10.0f;
    float glitch_corrupt = 0.4f;
    int32_t dist_seed = 1;
};
} // namespace ImageEngine
