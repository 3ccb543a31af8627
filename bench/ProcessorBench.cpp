// Whole-plug-in cost at 48 kHz stereo in 512-sample blocks, reported as a real-time factor.
#include "BenchAudio.h"
#include "core/MaskRebuilder.h"
#include "core/TessarineProcessor.h"
#include "dsp/MaskFilter.h"
#include "image/Distortions.h"
#include "image/GridConversion.h"
#include "image/PictureDecoder.h"
#include "image/Treatments.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

namespace
{

// Draws a gradient with twelve white ellipses spread evenly across. Since 7 and 12 share no
// factor, (i * 7) % 12 takes each of the twelve height slots once (0, 7, 2, 9 and so on), which
// scatters the ellipses instead of lining them up on a diagonal.
juce::Image demoPicture(int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::orange,
                                           static_cast<float>(width), static_cast<float>(height), false));
    g.fillAll();
    g.setColour(juce::Colours::white);
    for (int i = 0; i < 12; ++i)
        g.fillEllipse(static_cast<float>(width * i / 12), static_cast<float>(height * ((i * 7) % 12) / 12),
                      static_cast<float>(width / 10), static_cast<float>(height / 8));
    return image;
}

// Gives the bytes of a picture file held in memory, so that loading and decoding can be exercised
// without touching the disk.
juce::MemoryBlock encode(const juce::Image& image, bool jpeg)
{
    juce::MemoryOutputStream out;
    if (jpeg)
        juce::JPEGImageFormat().writeImageToStream(image, out);
    else
        juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// Takes the value in the parameter's own units and normalises it, because setValueNotifyingHost
// expects 0 to 1. The id must belong to an existing parameter: the lookup gives null for an
// unknown one.
void setParameter(TessarineProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameterState().getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(value));
}

// A processor with the demo picture's mask in place, prepared for 48 kHz in 512-sample blocks.
std::unique_ptr<TessarineProcessor> makeProcessor(const std::vector<std::pair<const char*, float>>& settings)
{
    auto processor = std::make_unique<TessarineProcessor>();
    for (const auto& [id, value] : settings)
        setParameter(*processor, id, value);
    processor->loadPicture(encode(demoPicture(320, 240), false), "demo.png");
    // The mask is built by a worker, so without this wait the first timed blocks could run before
    // the picture's mask is in place.
    processor->waitForMask(5000);
    // prepareToPlay does not store the rate and block size in the JUCE base class; this call does,
    // so that getSampleRate and getBlockSize agree with what is prepared.
    processor->setRateAndBufferSizeDetails(BenchAudio::sampleRate, BenchAudio::blockSize);
    processor->prepareToPlay(BenchAudio::sampleRate, BenchAudio::blockSize);
    return processor;
}

// Noise made beforehand and copied in per block: pausing the timer for every block costs more than the
// copy and blurs the figure.
class NoiseBlocks
{
public:
    NoiseBlocks() : noise(2, count * BenchAudio::blockSize)
    {
        // The fixed seed gives every benchmark the same noise. Each draw is scaled to 0 to 0.5 and
        // shifted down, so samples lie between -0.25 and 0.25.
        std::mt19937 rng(1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample(
                    c, i, static_cast<float>(rng()) / static_cast<float>(std::mt19937::max()) * 0.5f - 0.25f);
    }

    // Overwrites the first two channels with the next stretch of noise, returning to the start
    // after the last one. The block needs at least two channels and BenchAudio::blockSize samples.
    void fillNext(juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, noise, c, next * BenchAudio::blockSize, BenchAudio::blockSize);
        next = (next + 1) % count;
    }

private:
    // 64 blocks of 512 samples are 32768 per channel, about 0.68 s of audio before the noise
    // repeats, and 256 KiB of floats for both channels.
    static constexpr int count = 64;
    juce::AudioBuffer<float> noise;
    int next = 0;
};

// Seconds of audio processed per second of measured time. One block lasts 512 / 48000 s, about
// 10.67 ms, so a block that takes 0.1 ms to process gives a factor of about 107. It assumes
// exactly one block per iteration.
void setRealtimeFactor(benchmark::State& state)
{
    state.counters["realtime_factor"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                               BenchAudio::blockSize / BenchAudio::sampleRate,
                                                           benchmark::Counter::kIsRate);
}

void runProcessor(benchmark::State& state, const std::vector<std::pair<const char*, float>>& settings)
{
    auto processor = makeProcessor(settings);
    NoiseBlocks noise;
    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // processBlock works in place, so the block is refilled each time; otherwise the plug-in
        // would be fed its own output.
        noise.fillNext(block);
        processor->processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    setRealtimeFactor(state);
}

// Values are in each parameter's own units, as setParameter converts them. Parameters not listed
// keep their defaults.
const std::vector<std::pair<const char*, float>> everythingOn{{parameterId(Param::fxDriveOn), 1.0f},
                                                              {parameterId(Param::fxDelayOn), 1.0f},
                                                              {parameterId(Param::fxReverbOn), 1.0f},
                                                              {parameterId(Param::maskMode), 1.0f},
                                                              {parameterId(Param::fxEq1Gain), 3.0f}};

void BM_ProcessBlockDefaults(benchmark::State& state)
{
    runProcessor(state, {});
}
BENCHMARK(BM_ProcessBlockDefaults)->Unit(benchmark::kMicrosecond);

void BM_ProcessBlockEverythingOn(benchmark::State& state)
{
    runProcessor(state, everythingOn);
}
BENCHMARK(BM_ProcessBlockEverythingOn)->Unit(benchmark::kMicrosecond);

// The whole plug-in against a mask filter alone on the same mask, mode and strength, in alternating runs
// of 16 blocks: close enough in time that the drift of a shared machine falls on both alike, long enough
// that each runs with its own data in the cache, as it does alone. The time is for one block of each;
// the counters are the two times and their ratio.
void runAgainstMaskFilter(benchmark::State& state, const std::vector<std::pair<const char*, float>>& settings)
{
    auto processor = makeProcessor(settings);
    // Holding this pointer for the whole run keeps the mask alive for the raw pointer handed to
    // the filter below.
    const auto mask = processor->maskSnapshot().mask;
    // getRawParameterValue gives the value in the parameter's own units, not normalised, so it can
    // be cast straight to the mode number. Mode and depth are read once, after the settings are
    // applied, so the lone filter does the same work as the one in the plug-in.
    const auto mode = static_cast<int>(
        processor->parameterState().getRawParameterValue(parameterId(Param::maskMode))->load());
    const auto depth = processor->parameterState().getRawParameterValue(parameterId(Param::depth))->load();
    MaskFilter filter;
    filter.prepare(BenchAudio::sampleRate);
    // The lone filter has no processor to run its scan, so this clock is kept by hand. It runs
    // free at 0.25 Hz, one cycle in 4 s.
    ScanClock clock;
    clock.synced = false;
    clock.rateHz = 0.25;
    clock.sampleRate = BenchAudio::sampleRate;

    constexpr int run = 16;
    NoiseBlocks noise;
    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    Clock::duration whole{}, filterAlone{};
    int blocks = 0;
    for (auto _ : state)
    {
        // Runs one side for a whole run and returns the time spent in processOne alone: the noise
        // copy falls outside the two clock readings. Both sides share the block and the noise.
        const auto time = [&](auto&& processOne)
        {
            Clock::duration spent{};
            for (int i = 0; i < run; ++i)
            {
                noise.fillNext(block);
                const auto start = Clock::now();
                processOne();
                spent += Clock::now() - start;
                benchmark::DoNotOptimize(block.getReadPointer(0));
            }
            return spent;
        };
        // Each iteration uses 32 noise blocks, 16 for the plug-in and then 16 for the filter, so
        // the 64 available last two iterations. Both get the same kind of noise, but not the same
        // blocks.
        whole += time([&] { processor->processBlock(block, midi); });
        filterAlone += time(
            [&]
            {
                filter.process(block.getArrayOfWritePointers(), 2, BenchAudio::blockSize, mask.get(), mode,
                               depth, clock, 0);
                // Moves the scan on by one block; without it every call would start from the same
                // phase.
                clock.phase = ScanClock::advancePhase(clock.phase, BenchAudio::blockSize, clock.rateHz,
                                                      BenchAudio::sampleRate);
            });
        // Counts the blocks of one side only, 16 per iteration, which is why both totals can be
        // divided by the same number.
        blocks += run;
    }
    // Copies the block count when it is created, so it has to come after the loop. The floor of 1
    // avoids a division by zero if no iteration ran.
    const auto perBlock = [blocks](Clock::duration d)
    { return std::chrono::duration<double, std::micro>(d).count() / std::max(1, blocks); };
    state.counters["plugin_us"] = perBlock(whole);
    state.counters["mask_filter_us"] = perBlock(filterAlone);
    state.counters["times_mask_filter"] = perBlock(whole) / std::max(1e-9, perBlock(filterAlone));
}

void BM_DefaultsAgainstMaskFilter(benchmark::State& state)
{
    runAgainstMaskFilter(state, {});
}
BENCHMARK(BM_DefaultsAgainstMaskFilter)->Unit(benchmark::kMicrosecond);

void BM_EverythingOnAgainstMaskFilter(benchmark::State& state)
{
    runAgainstMaskFilter(state, everythingOn);
}
BENCHMARK(BM_EverythingOnAgainstMaskFilter)->Unit(benchmark::kMicrosecond);

// The JPEG is encoded once, outside the timing. 4000 by 3000 pixels make the 12 megapixels; each
// iteration decodes them all and reduces them to a grid.
void BM_DecodeAndMakeGrid12MpJpeg(benchmark::State& state)
{
    const auto bytes = encode(demoPicture(4000, 3000), true);
    for (auto _ : state)
    {
        const auto image = ImageEngine::decodePicture(bytes.getData(), bytes.getSize());
        benchmark::DoNotOptimize(ImageEngine::makeGrid(image));
    }
}
BENCHMARK(BM_DecodeAndMakeGrid12MpJpeg)->Unit(benchmark::kMillisecond);

// The grid step alone on a picture of the same size, already in memory. Set against the benchmark
// above, it shows roughly how much of the time goes to decoding.
void BM_MakeGrid12MpDecoded(benchmark::State& state)
{
    const auto image = demoPicture(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageEngine::makeGrid(image));
}
BENCHMARK(BM_MakeGrid12MpDecoded)->Unit(benchmark::kMillisecond);

void BM_DecodeAndMakeGrid160x120Png(benchmark::State& state)
{
    const auto bytes = encode(demoPicture(160, 120), false);
    for (auto _ : state)
    {
        const auto image = ImageEngine::decodePicture(bytes.getData(), bytes.getSize());
        benchmark::DoNotOptimize(ImageEngine::makeGrid(image));
    }
}
BENCHMARK(BM_DecodeAndMakeGrid160x120Png)->Unit(benchmark::kMicrosecond);

// Covers the mask conversion by itself, the step that BM_TreatmentThenDistortion leaves out.
void BM_MakeMask(benchmark::State& state)
{
    const auto grid = ImageEngine::makeGrid(demoPicture(160, 120));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageEngine::makeMask(grid));
}
BENCHMARK(BM_MakeMask)->Unit(benchmark::kMicrosecond);

// What the worker does per rebuild at default settings: treatment, distortion, mask, shared pointers, with
// the previous result still published while the next is built.
void BM_WholeRebuildDefaults(benchmark::State& state)
{
    const auto source = ImageEngine::makeGrid(demoPicture(160, 120));
    const ImageEngine::Settings settings;
    // One rebuilder serves all iterations, so whatever it keeps between rebuilds is reused rather
    // than set up anew each time.
    MaskRebuilder rebuilder;
    MaskRebuilder::Result published;
    for (auto _ : state)
    {
        auto next = rebuilder.rebuild(source, settings);
        benchmark::DoNotOptimize(next.mask.get());
        // Replaces the previous result only once the next is complete, so letting go of the old
        // one is part of the measured time. In the first iteration there is nothing to let go of.
        published = std::move(next);
    }
}
BENCHMARK(BM_WholeRebuildDefaults)->Unit(benchmark::kMicrosecond);
} // namespace
