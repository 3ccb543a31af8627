// The plug-in's DSP for what `tessarine render` does with the demo (bench/render-speed): 60 s of the demo
// signal through the demo picture at the default settings, 512-sample blocks, plus the latency flushed out.
// Only processBlock is timed: the render's whole CPU time against this is its cost beyond the DSP.
#include "BenchAudio.h"
#include "DemoData.h"
#include "core/TessarineProcessor.h"
#include "dsp/DemoSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
void BM_RenderDemoDsp(benchmark::State& state)
{
    constexpr double seconds = 60.0;
    const auto signal = makeDemoSignal(BenchAudio::sampleRate, seconds);
    TessarineProcessor processor;
    processor.loadPicture(
        juce::MemoryBlock(DemoData::demopicture_png, static_cast<size_t>(DemoData::demopicture_pngSize)),
        "demo-picture.png");
    processor.waitForMask(5000);
    processor.setRateAndBufferSizeDetails(BenchAudio::sampleRate, BenchAudio::blockSize);
    processor.prepareToPlay(BenchAudio::sampleRate, BenchAudio::blockSize);
    const auto total = signal.getNumSamples() + processor.getLatencySamples();

    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        Clock::duration spent{};
        for (int done = 0; done < total; done += BenchAudio::blockSize)
        {
            const auto n = std::min(BenchAudio::blockSize, total - done);
            const auto fromSignal = std::clamp(signal.getNumSamples() - done, 0, n);
            block.setSize(2, n, false, false, true);
            block.clear();
            for (int c = 0; c < 2; ++c)
                block.copyFrom(c, 0, signal, c, done, fromSignal);
            const auto start = Clock::now();
            processor.processBlock(block, midi);
            spent += Clock::now() - start;
            benchmark::DoNotOptimize(block.getReadPointer(0));
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}
BENCHMARK(BM_RenderDemoDsp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
