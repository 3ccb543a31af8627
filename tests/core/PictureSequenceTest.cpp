// Picture sequences played through the processor: which frame each cycle plays, and that the frame changes
// where the song says, not where a host block happens to end.
#include "dsp/FrameSequencer.h"
#include "dsp/MaskRowAxis.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TestSupport;

namespace
{
constexpr double sequenceRate = 48000.0;
// At 120 BPM a half-bar cycle lasts one second.
constexpr int cycleSamples = 48000;
constexpr double bandHz[] = {200.0, 1000.0, 5000.0};

// Black but for a few rows around one band: in Gate mode the frame passes that band alone.
PictureFile bandFrame(int band)
{
    const auto row = (1.0 - MaskRowAxis(sequenceRate).positionOf(bandHz[band])) * 120.0;
    const auto bytes = makePicture(160, 120,
                                   [row](juce::Graphics& g)
                                   {
                                       g.fillAll(juce::Colours::black);
                                       g.setColour(juce::Colours::white);
                                       g.fillRect(0, static_cast<int>(row) - 3, 160, 7);
                                   });
    return {"band" + juce::String(band) + ".png", bytes};
}

Signal threeTones(int length)
{
    Signal tones(2, std::vector<float>(static_cast<size_t>(length), 0.0f));
    for (const auto hz : bandHz)
    {
        const auto tone = makeSine(2, length, hz, sequenceRate, 0.2f);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < tones[c].size(); ++i)
                tones[c][i] += tone[c][i];
    }
    return tones;
}

// The tone's level in a stretch of the signal, by correlation with it.
double toneLevel(const std::vector<float>& x, size_t begin, size_t end, double hz)
{
    double re = 0.0, im = 0.0;
    for (auto i = begin; i < end; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * static_cast<double>(i) / sequenceRate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return std::hypot(re, im) / static_cast<double>(end - begin);
}

struct SequencePlayer
{
    explicit SequencePlayer(std::initializer_list<std::pair<const char*, float>> settings)
    {
        setParameter(processor, "mask_mode", 0.0f);
        setParameter(processor, "scan_length", 0.0f); // 1/2 bar
        for (const auto& [id, value] : settings)
            setParameter(processor, id, value);
        const auto error =
            processor.loadPictures(std::vector<PictureFile>{bandFrame(0), bandFrame(1), bandFrame(2)});
        EXPECT_TRUE(error.isEmpty()) << error;
        EXPECT_TRUE(processor.waitForMask(10000));
        prepare(processor, sequenceRate);
    }

    Signal play(const Signal& input, const std::vector<int>& blocks)
    {
        FakePlayHead head;
        return process(processor, input, blocks, &head, sequenceRate);
    }

    // The band that sounds loudest in the middle of each cycle, which tells the frame that played.
    std::vector<int> framesPerCycle(const Signal& output, int cycles)
    {
        const auto latency = static_cast<size_t>(processor.getLatencySamples());
        std::vector<int> frames;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            const auto begin = latency + static_cast<size_t>(cycle * cycleSamples + cycleSamples / 4);
            const auto end = begin + cycleSamples / 2;
            int loudest = 0;
            double best = 0.0;
            for (int band = 0; band < 3; ++band)
                if (const auto level = toneLevel(output[0], begin, end, bandHz[band]); level > best)
                {
                    best = level;
                    loudest = band;
                }
            frames.push_back(loudest);
        }
        return frames;
    }

    TessarineProcessor processor;
};

TEST(PictureSequenceTest, EachAdvanceModePlaysItsFramesCycleByCycle)
{
    constexpr int cycles = 8;
    std::vector<int> random;
    FrameSequencer reference;
    for (int k = 0; k < cycles; ++k)
        random.push_back(reference.randomFrame(k, 3));
    struct Case
    {
        const char* what;
        float advance;
        float frame;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Hold on frame 2", static_cast<float>(Advance::hold), 2.0f, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"Each cycle", static_cast<float>(Advance::eachCycle), 1.0f, {0, 1, 2, 0, 1, 2, 0, 1}},
        {"Every 2 cycles", static_cast<float>(Advance::everyTwoCycles), 1.0f, {0, 0, 1, 1, 2, 2, 0, 0}},
        {"Every 4 cycles", static_cast<float>(Advance::everyFourCycles), 1.0f, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"Random", static_cast<float>(Advance::random), 1.0f, random},
        {"MIDI, no notes: the frame chosen",
         static_cast<float>(Advance::midi),
         3.0f,
         {2, 2, 2, 2, 2, 2, 2, 2}},
    };
    const auto input = threeTones(cycles * cycleSamples + 8192);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SequencePlayer player{{"advance", c.advance}, {"frame", c.frame}};
        EXPECT_EQ(player.framesPerCycle(player.play(input, {512}), cycles), c.expected);
    }
}

// Nothing changes before the sample where the next cycle's first column plays, and the new frame is heard
// within a frame of it; host blocks of any size give the same samples.
TEST(PictureSequenceTest, AFrameChangesOnItsSampleWhateverTheHostsBlocks)
{
    const auto input = threeTones(3 * cycleSamples);
    SequencePlayer held{{"advance", static_cast<float>(Advance::hold)}};
    const auto firstOnly = held.play(input, {512});

    SequencePlayer advancing{{"advance", static_cast<float>(Advance::eachCycle)}};
    const auto played = advancing.play(input, {512});
    // The column at a sample is the one at the centre of the filter's frame that ends there.
    const auto switchAt = static_cast<size_t>(cycleSamples + 1024);
    // Before the song's first column, the last frame's last column plays: look from mid-cycle on.
    size_t firstDifference = cycleSamples / 2;
    while (firstDifference < played[0].size() && played[0][firstDifference] == firstOnly[0][firstDifference])
        ++firstDifference;
    EXPECT_GE(firstDifference, switchAt);
    EXPECT_LE(firstDifference, switchAt + 2048);

    for (const auto& blocks : std::vector<std::vector<int>>{{1}, {97, 1000, 33}, {4096}, {480, 7}})
    {
        SequencePlayer again{{"advance", static_cast<float>(Advance::eachCycle)}};
        EXPECT_TRUE(again.play(input, blocks) == played) << "blocks starting " << blocks.front();
    }
}

// A held frame changed mid-cycle with "Next cycle" waits for the cycle's end.
TEST(PictureSequenceTest, AHeldFrameChangeWaitsForTheSwitch)
{
    SequencePlayer player{{"advance", static_cast<float>(Advance::hold)},
                          {"switch", static_cast<float>(FrameSwitch::nextCycle)}};
    const auto input = threeTones(4 * cycleSamples);
    auto output = input;
    FakePlayHead head;
    player.processor.setPlayHead(&head);
    juce::MidiBuffer midi;
    constexpr int block = 480;
    for (int done = 0; done + block <= cycleSamples * 4; done += block)
    {
        if (done == cycleSamples + cycleSamples / 2)
            setParameter(player.processor, "frame", 3.0f);
        juce::AudioBuffer<float> buffer(2, block);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, block);
        head.ppq = static_cast<double>(done) * head.bpm / (60.0 * sequenceRate);
        player.processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + block,
                      output[static_cast<size_t>(c)].begin() + done);
    }
    player.processor.setPlayHead(nullptr);
    EXPECT_EQ(player.framesPerCycle(output, 3), (std::vector<int>{0, 0, 2}));
}
} // namespace

namespace
{
// Processes the input in blocks, with note-ons (a note at a sample) and other messages handed in with the
// blocks that hold them.
Signal playWithMidi(TessarineProcessor& processor, const Signal& input,
                    const std::vector<std::pair<int, juce::MidiMessage>>& events, int block)
{
    auto output = input;
    FakePlayHead head;
    processor.setPlayHead(&head);
    const auto length = static_cast<int>(input[0].size());
    for (int done = 0; done < length; done += block)
    {
        const auto n = std::min(block, length - done);
        juce::AudioBuffer<float> buffer(2, n);
        juce::MidiBuffer midi;
        for (const auto& [at, message] : events)
            if (at >= done && at < done + n)
                midi.addEvent(message, at - done);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + done, n);
        head.ppq = static_cast<double>(done) * head.bpm / (60.0 * sequenceRate);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            std::copy(buffer.getReadPointer(c), buffer.getReadPointer(c) + n,
                      output[static_cast<size_t>(c)].begin() + done);
    }
    processor.setPlayHead(nullptr);
    return output;
}

juce::MidiMessage noteOn(int note)
{
    return juce::MidiMessage::noteOn(1, note, 0.8f);
}

// In MIDI sync each note-on starts the cycle over on its own sample: a picture open only in its first tenth
// lets sound through right after each note, whenever it comes, and the host's blocks change nothing.
TEST(PictureSequenceTest, ANoteStartsTheScanOverOnItsSample)
{
    const auto opening = makePicture(160, 120,
                                     [](juce::Graphics& g)
                                     {
                                         g.fillAll(juce::Colours::black);
                                         g.setColour(juce::Colours::white);
                                         g.fillRect(0, 0, 16, 120);
                                     });
    const auto input = makeNoise(2, 3 * cycleSamples, 0.3f, 5);
    const std::vector<std::pair<int, juce::MidiMessage>> notes{{30000, noteOn(48)}, {70001, noteOn(72)}};
    int latency = 0;
    const auto play = [&](int block)
    {
        TessarineProcessor processor;
        setParameter(processor, "mask_mode", 0.0f);
        setParameter(processor, "scan_length", 0.0f);
        setParameter(processor, "scan_sync", static_cast<float>(ScanSync::midi));
        EXPECT_TRUE(processor.loadPicture(opening, "opening.png").isEmpty());
        EXPECT_TRUE(processor.waitForMask(5000));
        prepare(processor, sequenceRate);
        latency = processor.getLatencySamples();
        return playWithMidi(processor, input, notes, block);
    };
    const auto output = play(512);

    const auto level = [&output, latency](int from, int to)
    { return rms(output[0], static_cast<size_t>(from + latency), static_cast<size_t>(to + latency)); };
    const auto open = level(800, 3600);
    EXPECT_GT(open, 0.05) << "before the first note, the cycle runs from the start";
    EXPECT_LT(level(20000, 29500), 0.01 * open);
    for (const auto& [at, message] : notes)
    {
        SCOPED_TRACE("note at " + std::to_string(at));
        EXPECT_LT(level(at - 4000, at - 1100), 0.01 * open) << "closed up to the note (a frame smears the edge)";
        EXPECT_GT(level(at, at + 3600), 0.5 * open) << "open from the note on";
        EXPECT_LT(level(at + 8000, at + 9000), 0.01 * open) << "closed once the first columns have passed";
    }
    EXPECT_TRUE(play(97) == output) << "the host's blocks change nothing";
}

// With Advance on MIDI a note picks frame 1 + ((note - 60) mod frames); messages that are not note-ons change
// nothing.
TEST(PictureSequenceTest, NotesPickFramesAndOtherMessagesAreIgnored)
{
    SequencePlayer player{{"advance", static_cast<float>(Advance::midi)},
                          {"switch", static_cast<float>(FrameSwitch::atOnce)}};
    const auto input = threeTones(5 * cycleSamples);
    const std::vector<std::pair<int, juce::MidiMessage>> notes{{cycleSamples - 2000, noteOn(61)},
                                                               {2 * cycleSamples - 2000, noteOn(62)},
                                                               {3 * cycleSamples - 2000, noteOn(63)},
                                                               {4 * cycleSamples - 2000, noteOn(59)}};
    const auto picked = playWithMidi(player.processor, input, notes, 512);
    EXPECT_EQ(player.framesPerCycle(picked, 5), (std::vector<int>{0, 1, 2, 0, 2}));

    SequencePlayer quiet{{"advance", static_cast<float>(Advance::midi)}};
    const auto plain = playWithMidi(quiet.processor, input, {}, 512);
    SequencePlayer others{{"advance", static_cast<float>(Advance::midi)}};
    const std::vector<std::pair<int, juce::MidiMessage>> noise{
        {1000, juce::MidiMessage::controllerEvent(1, 7, 100)},
        {cycleSamples, juce::MidiMessage::noteOff(1, 62)},
        {cycleSamples + 5, juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(0))},
        {2 * cycleSamples, juce::MidiMessage::pitchWheel(1, 9000)}};
    EXPECT_TRUE(playWithMidi(others.processor, input, noise, 512) == plain);
}
} // namespace
