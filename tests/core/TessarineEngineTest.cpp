/*
 * Compares the engine with the plug-in sample for sample when both get the same settings, picture,
 * noise and transport. The plug-in renders first and yields the expected signal. The engine then
 * gets by hand its parameter values, a mask built from the decoded picture and a musical position
 * for each block. The mask is published and the engine prepared before the first block is
 * processed.
 */
#include "core/MaskRebuilder.h"
#include "core/TessarineEngine.h"
#include "image/GridConversion.h"
#include "image/PictureDecoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
// The engine on its own, fed plain values, a mask published by hand and a block context: no AudioProcessor
// anywhere. It must play exactly what the plug-in plays with the same settings and picture.
TEST(TessarineEngineTest, RunsWithoutThePluginAndPlaysWhatThePluginPlays)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    struct Setting
    {
        Param::Index index;
        float value;
    };
    const Setting settings[]{{Param::treatment, 2.0f},  {Param::mix, 0.8f},         {Param::maskMode, 1.0f},
                             {Param::fxDelayOn, 1.0f},  {Param::fxDelaySync, 1.0f}, {Param::fxReverbOn, 1.0f},
                             {Param::scanLength, 0.0f}, {Param::level, -2.0f}};
    const auto picture = makePicture(64, 48,
                                     [](juce::Graphics& g)
                                     {
                                         g.setColour(juce::Colours::red);
                                         g.fillRect(0, 0, 32, 24);
                                         g.setColour(juce::Colours::cyan);
                                         g.fillEllipse(20.0f, 10.0f, 40.0f, 30.0f);
                                     });
    const auto input = makeNoise(2, 24000, 0.3f, 11);

    TessarineProcessor plugin;
    for (const auto& s : settings)
        setParameter(plugin, parameterId(s.index), s.value);
    ASSERT_EQ(plugin.loadPicture(picture, "p.png"), "");
    // The mask can become ready after loadPicture has returned. Rendering without this wait would
    // make the expected signal depend on timing.
    ASSERT_TRUE(plugin.waitForMask(5000));
    prepare(plugin, rate, 2, block);
    FakePlayHead playHead;
    playHead.bpm = 140.0;
    const auto expected = process(plugin, input, {block}, &playHead, rate);

    ParameterValues values;
    for (const auto& s : settings)
        values.set(s.index, s.value);
    MaskPublication masks;
    MaskRebuilder rebuilder;
    const auto source =
        ImageEngine::makeGrid(ImageEngine::decodePicture(picture.getData(), picture.getSize()));
    auto rebuilt = rebuilder.rebuild(source, values.imageSettings());
    // Grid and mask are moved out here, so rebuilt must not be read afterwards.
    masks.publish(std::move(rebuilt.grid), std::move(rebuilt.mask));

    TessarineEngine engine(values, masks);
    engine.prepare(rate, block);
    ASSERT_EQ(engine.latency(), plugin.getLatencySamples());
    Signal output = input;
    juce::AudioBuffer<float> buffer(2, block);
    // The 24000 samples make exactly 50 blocks of 480, so copying a whole block stays inside the
    // input. A length that is not a multiple of the block would need a shorter last block.
    for (int done = 0; done < static_cast<int>(input[0].size()); done += block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, block);
        BlockContext context;
        context.sampleRate = rate;
        context.hasPpq = true;
        // Quarter notes elapsed at the block's first sample: the second block starts at 480 * 140
        // / (60 * 48000) = 0.0233.
        context.ppq = static_cast<double>(done) * playHead.bpm / (60.0 * rate);
        context.bpm = playHead.bpm;
        context.playing = true;
        engine.process(buffer, 2, false, context);
        for (int c = 0; c < 2; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + block,
                      output[static_cast<size_t>(c)].begin() + done);
    }
    // Two silent signals would also be equal, so the level is checked first, from a sample well
    // past the latency.
    ASSERT_GT(rms(output[0], 4000, 24000), 0.01);
    EXPECT_TRUE(output == expected);
}
} // namespace
