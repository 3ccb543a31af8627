// Notes through the VST3's event input, as a host's MIDI track sends them.
#include "Vst3HostSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vst3HostSupport;

namespace
{
// A state made by the command line, handed to the plug-in inside the host's own state wrapping (the
// component's stream is the plug-in's state).
bool restoreThroughHost(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginState)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation(hostState);
    auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    if (xml == nullptr)
        return false;
    auto* component = xml->getChildByName("IComponent");
    if (component == nullptr)
        return false;
    component->deleteAllTextElements();
    component->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(*xml, wrapped);
    plugin.setStateInformation(wrapped.getData(), static_cast<int>(wrapped.getSize()));
    return true;
}

// In MIDI sync a note starts the scan over: a picture open only in its first tenth lets sound through just
// after the note, and nothing in the same stretch without it.
TEST(Vst3Host, ANoteThroughTheEventInputRestartsTheScan)
{
    const juce::TemporaryFile picture(".png");
    {
        juce::Image opening(juce::Image::RGB, 160, 120, true); // black, but for the cycle's first tenth
        juce::Graphics g(opening);
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 16, 120);
        juce::FileOutputStream out(picture.getFile());
        ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(opening, out));
    }
    const juce::TemporaryFile state(".tessarine");
    juce::ChildProcess cli;
    ASSERT_TRUE(
        cli.start(juce::StringArray{cliPath, "state", "save", "--out", state.getFile().getFullPathName(),
                                    "--image", picture.getFile().getFullPathName(), "--set", "scan_sync=MIDI",
                                    "--set", "scan_length=1/2 Bar", "--set", "mask_mode=Gate"}));
    const auto said = cli.readAllProcessOutput();
    ASSERT_EQ(cli.getExitCode(), 0u) << said;
    juce::MemoryBlock saved;
    ASSERT_TRUE(state.getFile().loadFileAsData(saved));

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto play = [&](bool withNote)
    {
        auto plugin = loadPlugin(rate, block);
        EXPECT_NE(plugin, nullptr);
        if (plugin == nullptr)
            return std::vector<float>{};
        EXPECT_TRUE(restoreThroughHost(*plugin, saved));
        plugin->prepareToPlay(rate, block);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300); // the mask is rebuilt
        juce::Random noise(3);
        std::vector<float> left;
        for (int b = 0; b < 200; ++b)
        {
            juce::AudioBuffer<float> buffer(2, block);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample(c, i, noise.nextFloat() * 0.6f - 0.3f);
            juce::MidiBuffer midi;
            if (withNote && b == 80)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 100);
            plugin->processBlock(buffer, midi);
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
        }
        plugin->releaseResources();
        return left;
    };
    const auto level = [](const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const auto withNote = play(true);
    const auto without = play(false);
    ASSERT_EQ(withNote.size(), without.size());
    // The note at sample 80 * 512 + 100; the output is late by the latency (2096 samples at 48 kHz). With no
    // tempo from this host the cycle lasts the free rate's 4 s.
    const auto heard = static_cast<size_t>(80 * block + 100 + 2096);
    EXPECT_GT(level(withNote, heard + 500, heard + 3500), 0.05);
    EXPECT_LT(level(without, heard + 500, heard + 3500), 0.01) << "without the note the cycle is mid-way";
    EXPECT_LT(level(withNote, heard - 4000, heard - 1200), 0.01);
}
} // namespace
