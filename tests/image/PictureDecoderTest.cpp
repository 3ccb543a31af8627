/*
 * Checks that four-component JPEGs decode to the right RGB colours. writeCmykJpeg encodes the same
 * four stripes in each of three storage kinds, and headerOf reads the header back to prove the
 * file has the intended colour space and marker. Only then is the picture decoded and one pixel
 * per stripe compared.
 */
#include "image/PictureDecoder.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Ink = std::array<uint8_t, 4>; // C, M, Y, K; 255 = full ink

struct Patch
{
    const char* name;
    Ink ink;
    juce::Colour expected;
};

// Four vertical stripes of 16 pixels.
const Patch patches[] = {
    {"red", {0, 255, 255, 0}, juce::Colour(255, 0, 0)},
    {"green", {255, 0, 255, 0}, juce::Colour(0, 255, 0)},
    {"blue", {255, 255, 0, 0}, juce::Colour(0, 0, 255)},
    {"grey", {0, 0, 0, 128}, juce::Colour(127, 127, 127)},
};

enum class CmykKind
{
    adobeCmyk, // Photoshop's usual: inverted values, Adobe marker, no transform
    adobeYcck, // inverted values stored as YCCK, Adobe marker with transform 2
    plainCmyk  // straight values, no Adobe marker
};

// Writes the stripes as a four-component JPEG with libjpeg, the way print and photo tools do.
juce::MemoryBlock writeCmykJpeg(CmykKind kind)
{
    constexpr int width = 64;
    constexpr int height = 16;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the compressor is created, since creation may
    // already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate and grow one itself, which the caller
    // must free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space and overwrite other fields, so the input format is set
    // before this call and the choices below after it.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, kind == CmykKind::adobeYcck ? JCS_YCCK : JCS_CMYK);
    // Setting the colour space also turns the Adobe marker on for CMYK and YCCK, so the plain kind
    // must switch it off afterwards.
    info.write_Adobe_marker = kind != CmykKind::plainCmyk;
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);

    const bool inverted = kind != CmykKind::plainCmyk;
    std::vector<uint8_t> row(width * 4);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
        {
            // Dividing by 16 picks the stripe: x 37 falls in stripe 2, blue. The Adobe kinds store
            // 255 - ink, so full ink becomes 0.
            const auto ink = patches[x / 16].ink[static_cast<size_t>(c)];
            row[static_cast<size_t>(x * 4 + c)] = static_cast<uint8_t>(inverted ? 255 - ink : ink);
        }
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the data and sets the final buffer and size, so the copy below has to wait
    // for it.
    jpeg_finish_compress(&info);
    juce::MemoryBlock bytes(out, size);
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// Which colour space and Adobe marker libjpeg sees when it reads the file back.
std::pair<J_COLOR_SPACE, bool> headerOf(const juce::MemoryBlock& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The source reads directly from the block's memory, which must outlive the decompressor.
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes.getData()),
                 static_cast<unsigned long>(bytes.getSize()));
    jpeg_read_header(&info, TRUE);
    const std::pair<J_COLOR_SPACE, bool> result{info.jpeg_color_space, info.saw_Adobe_marker != 0};
    jpeg_destroy_decompress(&info);
    return result;
}

TEST(PictureDecoderTest, CmykAndYcckJpegsDecodeToTheirColours)
{
    const std::tuple<CmykKind, J_COLOR_SPACE, bool, const char*> cases[] = {
        {CmykKind::adobeCmyk, JCS_CMYK, true, "Adobe CMYK"},
        {CmykKind::adobeYcck, JCS_YCCK, true, "Adobe YCCK"},
        {CmykKind::plainCmyk, JCS_CMYK, false, "plain CMYK"},
    };
    for (const auto& [kind, space, adobe, name] : cases)
    {
        SCOPED_TRACE(name);
        const auto bytes = writeCmykJpeg(kind);
        ASSERT_EQ(headerOf(bytes), std::make_pair(space, adobe)) << "the fixture is not what it claims";

        const auto image = ImageEngine::decodePicture(bytes.getData(), bytes.getSize());
        ASSERT_TRUE(image.isValid());
        ASSERT_EQ(image.getWidth(), 64);
        ASSERT_EQ(image.getHeight(), 16);
        for (int stripe = 0; stripe < 4; ++stripe)
        {
            const auto& patch = patches[stripe];
            // Samples the middle of each stripe, at x 8, 24, 40 and 56, away from the edges where
            // JPEG blurs neighbouring colours.
            const auto got = image.getPixelAt(stripe * 16 + 8, 8);
            EXPECT_EQ(got.getAlpha(), 255) << patch.name;
            // The margin of 6 allows for JPEG loss and colour conversion rounding, while alpha
            // above must be exactly opaque.
            EXPECT_NEAR(got.getRed(), patch.expected.getRed(), 6) << patch.name;
            EXPECT_NEAR(got.getGreen(), patch.expected.getGreen(), 6) << patch.name;
            EXPECT_NEAR(got.getBlue(), patch.expected.getBlue(), 6) << patch.name;
        }
    }
}
} // namespace
