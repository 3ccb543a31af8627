/*
 * Hands good, damaged, mislabelled and oversized picture bytes to a processor and checks the text
 * it returns, the mask it publishes and the picture it goes on holding. The fixture loads one
 * known picture before each test and notes the mask version, so a refused load shows as an
 * unchanged name, unchanged bytes and an unchanged version. Masks are built by a worker, so a test
 * has to call waitForMask between a change and maskSnapshot, or it may read the previous result.
 * Later tests cover that hand-over itself: what is published without a picture, how long a
 * snapshot stays usable, and when the audio side takes up a new version.
 */
#include "support/GifEncoder.h"
#include "support/TestSupport.h"

#include "image/PictureDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TestSupport;

namespace
{
// Compared as a whole string, so a change to the loader's wording has to be repeated here. A
// successful load returns an empty string instead.
const juce::String unsupported = "Unsupported image. Use PNG, JPEG or GIF.";

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts from all ones and is
// complemented at the end. It lets a test alter a PNG header and still leave a matching checksum,
// so that a refusal cannot be put down to a checksum error.
juce::uint32 crc32(const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // Subtracting the low bit from zero gives all ones when that bit is set and zero
        // otherwise, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the most significant byte first, as PNG and JPEG headers store their sizes: 60000
// (0xEA60) in two bytes becomes 0xEA, 0x60. Bits above the given byte count are dropped, and the
// caller must make sure the bytes lie inside the buffer.
void putBigEndian(juce::uint8* at, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<juce::uint8>(value >> (8 * (bytes - 1 - i)));
}

struct IntakeFixture : ::testing::Test
{

    void SetUp() override
    {
        // createTempFile only chooses an unused name; nothing exists on disk until the folder is
        // made.
        folder = juce::File::createTempFile("intake");
        folder.createDirectory();
        ASSERT_EQ(processor.loadPicture(upperHalfWhitePng(), "current.png"), "");
        // The version is read only after the worker has caught up; read earlier, it could belong
        // to the mask before this picture, and the later comparisons would fail.
        ASSERT_TRUE(processor.waitForMask(5000));
        versionBefore = processor.maskSnapshot().version;
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto f = folder.getChildFile(name);
        // Creating the file first means that an empty block still gives a file that exists with
        // zero bytes, which is a different case from a missing file.
        f.create();
        if (!bytes.isEmpty())
            f.replaceWithData(bytes.getData(), bytes.getSize());
        return f;
    }

    void expectCurrentPictureKept()
    {
        EXPECT_EQ(processor.getImageName(), "current.png");
        EXPECT_EQ(processor.getImageBytes(), upperHalfWhitePng());
        // Waiting gives a rebuild set off by the refused load time to be published, so it would
        // show up as a changed version.
        ASSERT_TRUE(processor.waitForMask(5000));
        EXPECT_EQ(processor.maskSnapshot().version, versionBefore);
    }

    TessarineProcessor processor;
    juce::File folder;
    int versionBefore = 0;
};

TEST_F(IntakeFixture, UndecodableBytesAreRefusedAndTheCurrentPictureStays)
{
    auto png = upperHalfWhitePng();
    // A third of the file still holds the PNG signature and breaks off after it, so recognising
    // the format is not enough to accept it.
    auto truncated = png;
    truncated.setSize(png.getSize() / 3);
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty.png", juce::MemoryBlock()},
        {"four.png", juce::MemoryBlock("\x89PNG", 4)},
        {"notes.png", juce::MemoryBlock("just some text, not a picture", 29)},
        {"truncated.png", truncated},
    };
    for (const auto& [name, bytes] : cases)
    {
        EXPECT_EQ(processor.loadPicture(write(name, bytes)), unsupported) << name;
        expectCurrentPictureKept();
    }
}

TEST_F(IntakeFixture, UnreadableFilesNameThemselves)
{
    // A missing file, a folder and a default File are all reported as unreadable rather than
    // unsupported. The default File has no name, so its message ends in the space.
    EXPECT_EQ(processor.loadPicture(folder.getChildFile("missing.png")), "Couldn't read missing.png");
    EXPECT_EQ(processor.loadPicture(folder), "Couldn't read " + folder.getFileName());
    EXPECT_EQ(processor.loadPicture(juce::File()), "Couldn't read ");
    expectCurrentPictureKept();
}

TEST_F(IntakeFixture, ContentDecidesNotTheExtension)
{
    const auto jpeg = makePicture(
        30, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::green); }, true);
    const auto file = write("actually-a-jpeg.png", jpeg);
    EXPECT_EQ(processor.loadPicture(file), "");
    EXPECT_EQ(processor.getImageName(), "actually-a-jpeg.png");
    EXPECT_EQ(processor.getImageBytes(), jpeg);
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto snapshot = processor.maskSnapshot();
    EXPECT_GT(snapshot.version, versionBefore);
    ASSERT_NE(snapshot.grid, nullptr);
    // JUCE's green has a green channel of 128 out of 255, about 0.502; the tolerance leaves room
    // for JPEG's losses.
    EXPECT_NEAR(snapshot.grid->green[500], 128.0f / 255.0f, 0.05f);
}

TEST_F(IntakeFixture, EachFormatDecodesByItsOwnSignature)
{
    juce::Image picture(juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 40, 15);
    }
    juce::MemoryOutputStream png, jpeg;
    juce::PNGImageFormat().writeImageToStream(picture, png);
    juce::JPEGImageFormat().writeImageToStream(picture, jpeg);
    const std::pair<const char*, juce::MemoryBlock> cases[] = {{"p.png", png.getMemoryBlock()},
                                                               {"p.jpg", jpeg.getMemoryBlock()},
                                                               {"p.gif", TestGif::encode(picture)}};
    for (const auto& [name, bytes] : cases)
    {
        ASSERT_EQ(processor.loadPicture(bytes, name), "") << name;
        ASSERT_TRUE(processor.waitForMask(5000));
        const auto grid = processor.maskSnapshot().grid;
        // The upper half of the picture is white and the lower half black. Rows 10 and 110 lie far
        // from the edge between them, so blur from scaling or JPEG does not reach the cells
        // tested.
        EXPECT_GT(grid->green[grid->index(80, 10)], 0.9f) << name;
        EXPECT_LT(grid->green[grid->index(80, 110)], 0.1f) << name;
    }

    // Near misses of a signature, and frames that do not fit their GIF screen, are not pictures.
    auto nearPng = png.getMemoryBlock();
    // Alters the seventh of the eight signature bytes, so comparing only the leading "\x89PNG"
    // would still take this for a PNG.
    static_cast<juce::uint8*>(nearPng.getData())[6] = 0x0D;
    auto oversizedFrame = TestGif::encode(picture);
    auto* gif = static_cast<juce::uint8*>(oversizedFrame.getData());
    // The search starts after the 6-byte header and the 7-byte screen descriptor. An image
    // descriptor is ten bytes: a comma, then left, top, width and height as two bytes each, low
    // byte first, then flags. The low byte of the width is therefore at offset 5, and the bound
    // keeps all ten bytes inside the block.
    for (size_t i = 13; i + 9 < oversizedFrame.getSize(); ++i)
        if (gif[i] == ',')
        {
            gif[i + 5] = 0xFF; // frame width far beyond the 40-pixel screen
            break;
        }
    for (const auto& bytes : {nearPng, oversizedFrame})
        EXPECT_EQ(processor.loadPicture(bytes, "bad"), unsupported);
}

TEST_F(IntakeFixture, LoadingTheSameFileTwiceGivesTheSameGridAndMask)
{
    const auto file = write("stripes.gif",
                            []
                            {
                                juce::Image image(juce::Image::RGB, 16, 16, true);
                                for (int x = 0; x < 16; x += 2)
                                    for (int y = 0; y < 16; ++y)
                                        image.setPixelAt(x, y, juce::Colours::white);
                                return TestGif::encode(image);
                            }());
    juce::MemoryBlock stored;
    ASSERT_TRUE(file.loadFileAsData(stored));
    // Makes sure the bytes on disk really are a GIF, so the two loads below exercise that decoder.
    ASSERT_TRUE(stored.getSize() > 6 && std::memcmp(stored.getData(), "GIF89a", 6) == 0) << "not a GIF";
    ASSERT_EQ(processor.loadPicture(file), "");
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto first = processor.maskSnapshot();
    ASSERT_EQ(processor.loadPicture(file), "");
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto second = processor.maskSnapshot();
    // Loading identical bytes again still publishes a new version; only the contents are expected
    // to match.
    EXPECT_GT(second.version, first.version);
    EXPECT_EQ(second.grid->red, first.grid->red);
    EXPECT_EQ(second.mask->left, first.mask->left);
}

// Each decoder checks the size its library reads from the header before it allocates any pixels: real,
// cheap pictures one pixel past the limit are refused, and the largest side allowed still decodes.
TEST_F(IntakeFixture, PicturesPastTheSizeLimitAreRefused)
{
    using ImageEngine::maxPictureSide;
    for (const auto width : {maxPictureSide + 1, maxPictureSide})
    {
        const auto accepted = width <= maxPictureSide;
        juce::Image picture(juce::Image::RGB, width, 8, true);
        picture.clear(picture.getBounds().withWidth(width / 2), juce::Colours::white);
        juce::MemoryOutputStream png, jpeg;
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, png));
        ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, jpeg));
        const std::pair<const char*, juce::MemoryBlock> cases[] = {{"wide.png", png.getMemoryBlock()},
                                                                   {"wide.jpg", jpeg.getMemoryBlock()},
                                                                   {"wide.gif", TestGif::encode(picture)}};
        // Calls the decoder directly, so the answer concerns the picture's size alone, with no
        // processor involved.
        for (const auto& [name, bytes] : cases)
            EXPECT_EQ(ImageEngine::decodePicture(bytes.getData(), bytes.getSize()).isValid(), accepted)
                << name << " " << width << " pixels wide";
    }
    const juce::Image wide(juce::Image::RGB, maxPictureSide + 1, 2, true);
    EXPECT_EQ(processor.loadPicture(TestGif::encode(wide), "wide.gif"), unsupported);
    expectCurrentPictureKept();
}

// Headers can declare sizes that would need gigabytes to decode; those are refused before decoding.
TEST_F(IntakeFixture, DecompressionBombsAreRefused)
{
    // A valid header (with its checksum) declaring 65536 x 65536 pixels.
    auto png = upperHalfWhitePng();
    auto* bytes = static_cast<juce::uint8*>(png.getData());
    putBigEndian(bytes + 16, 65536, 4);
    putBigEndian(bytes + 20, 65536, 4);
    // The checksum covers the 4-byte chunk type at offset 12 and the 13 data bytes after it, 17 in
    // all, and is stored right behind them at 29. It has to be computed after the width at 16 and
    // the height at 20 are written.
    putBigEndian(bytes + 29, crc32(bytes + 12, 17), 4);
    EXPECT_EQ(processor.loadPicture(png, "bomb.png"), unsupported);

    auto jpeg = makePicture(
        16, 16, [](juce::Graphics& g) { g.fillAll(juce::Colours::grey); }, true);
    auto* j = static_cast<juce::uint8*>(jpeg.getData());
    // Skips the two-byte start marker and looks for the baseline frame header, FF C0. Its height
    // is at offset 5 and its width at offset 7. If no such header is found, the loop stops at the
    // end of the data and the assertion below fails before anything is written.
    size_t frame = 2;
    while (frame + 1 < jpeg.getSize() && !(j[frame] == 0xFF && j[frame + 1] == 0xC0))
        ++frame;
    ASSERT_LT(frame + 9, jpeg.getSize());
    putBigEndian(j + frame + 5, 60000, 2);
    putBigEndian(j + frame + 7, 60000, 2);
    EXPECT_EQ(processor.loadPicture(jpeg, "bomb.jpg"), unsupported);

    juce::MemoryBlock gif;
    gif.append("GIF89a", 6);
    // Width and height are 65535 each, and the zero flags announce no colour table. The file ends
    // here without a frame, so the screen size is all there is to judge.
    const juce::uint8 screen[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    gif.append(screen, sizeof(screen));
    EXPECT_EQ(processor.loadPicture(gif, "bomb.gif"), unsupported);
    expectCurrentPictureKept();
}

TEST_F(IntakeFixture, WorkerPublishesNullWithoutPictureAndRepublishesOnParameterChanges)
{
    TessarineProcessor fresh;
    ASSERT_TRUE(fresh.waitForMask(5000));
    auto snapshot = fresh.maskSnapshot();
    EXPECT_EQ(snapshot.version, 1);
    EXPECT_EQ(snapshot.grid, nullptr);
    EXPECT_EQ(snapshot.mask, nullptr);

    // A parameter change makes the worker publish again even with no picture loaded; the version
    // rises while the mask stays null.
    setParameter(fresh, "treatment", 2.0f);
    ASSERT_TRUE(fresh.waitForMask(5000));
    EXPECT_GT(fresh.maskSnapshot().version, 1);
    EXPECT_EQ(fresh.maskSnapshot().mask, nullptr);

    // A burst of changes ends with the last values published.
    for (int i = 0; i < 10; ++i)
        setParameter(processor, "gray_bright", static_cast<float>(i * 10));
    setParameter(processor, "treatment", 1.0f);
    ASSERT_TRUE(processor.waitForMask(5000));
    const auto latest = processor.maskSnapshot();
    TessarineProcessor reference;
    // The loop above ends at 9 * 10 = 90, so setting 90 once must give the same mask. A worker
    // that stopped at an earlier step of the burst would differ here.
    setParameter(reference, "gray_bright", 90.0f);
    setParameter(reference, "treatment", 1.0f);
    ASSERT_EQ(reference.loadPicture(upperHalfWhitePng(), "current.png"), "");
    ASSERT_TRUE(reference.waitForMask(5000));
    EXPECT_EQ(latest.mask->left, reference.maskSnapshot().mask->left);
}

TEST_F(IntakeFixture, HeldSnapshotsStayValidWhileNewVersionsArrive)
{
    const auto held = processor.maskSnapshot();
    // Copies the mask's contents, not the pointer, so a later write into the held mask would show
    // as a difference.
    const auto copy = *held.mask;
    for (int i = 0; i < 10; ++i)
    {
        setParameter(processor, "distortion", static_cast<float>(i % 8));
        ASSERT_TRUE(processor.waitForMask(5000));
    }
    EXPECT_GT(processor.maskSnapshot().version, held.version);
    EXPECT_EQ(held.mask->left, copy.left);
    EXPECT_EQ(held.mask->right, copy.right);
}

TEST_F(IntakeFixture, AudioThreadAdoptsTheNewMaskAtItsNextBlock)
{
    prepare(processor, 48000.0);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock(block, midi);
    EXPECT_EQ(processor.audioMaskVersion(), processor.maskSnapshot().version);
    ASSERT_EQ(processor.loadPicture(
                  makePicture(5, 5, [](juce::Graphics& g) { g.fillAll(juce::Colours::white); }), "w.png"),
              "");
    ASSERT_TRUE(processor.waitForMask(5000));
    // Publishing alone is not enough for this check: the audio side is expected to take up the new
    // version during this one call, not a block later.
    processor.processBlock(block, midi);
    EXPECT_EQ(processor.audioMaskVersion(), processor.maskSnapshot().version);
}
} // namespace
