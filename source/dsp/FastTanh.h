#pragma once

#include <algorithm>

// tanh as a 13/6 rational function, within 4e-7 of the exact value everywhere: about a tenth of the
// library call's cost, and plain arithmetic, so loops over it vectorise. Past the clamp tanh is 1 in float.
inline float fastTanh(float x) noexcept
{
    const auto xc = std::clamp(x, -7.90531110763549805f, 7.90531110763549805f);
    const auto x2 = xc * xc;
    auto p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    auto q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return xc * p / q;
}
