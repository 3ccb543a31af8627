#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// JUCE reads GIFs but cannot write them, so tests that need GIF bytes encode their own.
namespace TestGif
{
// A single-frame GIF89a with a fixed 128-colour palette (3 bits red, 2 green, 2 blue). The LZW stream
// restarts with a clear code every 100 pixels, so codes never grow past 8 bits: each code is one byte.
inline juce::MemoryBlock encode(const juce::Image& image)
{
    constexpr int minimumCodeSize = 7;
    constexpr uint8_t clearCode = 1 << minimumCodeSize;
    constexpr uint8_t endCode = clearCode + 1;
    constexpr int pixelsPerClear = 100;

    const auto width = image.getWidth();
    const auto height = image.getHeight();
    std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&out](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };

    put16(width);
    put16(height);
    out.push_back(0xF6); // global table of 128 entries, 8-bit colour resolution
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 128; ++i)
    {
        out.push_back(static_cast<uint8_t>(((i >> 4) & 7) * 255 / 7));
        out.push_back(static_cast<uint8_t>(((i >> 2) & 3) * 255 / 3));
        out.push_back(static_cast<uint8_t>((i & 3) * 255 / 3));
    }

    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.push_back(0);
    out.push_back(minimumCodeSize);

    std::vector<uint8_t> codes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if ((y * width + x) % pixelsPerClear == 0)
                codes.push_back(clearCode);
            const auto c = image.getPixelAt(x, y);
            codes.push_back(static_cast<uint8_t>(((c.getRed() >> 5) << 4) | ((c.getGreen() >> 6) << 2)
                                                 | (c.getBlue() >> 6)));
        }
    codes.push_back(endCode);

    for (size_t i = 0; i < codes.size(); i += 255)
    {
        const auto n = std::min<size_t>(255, codes.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(i),
                   codes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return juce::MemoryBlock(out.data(), out.size());
}
} // namespace TestGif
