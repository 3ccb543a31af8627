// Output limiter on its own: one iteration is 60 s of 48 kHz stereo in 512-sample blocks, so the time per
// iteration compares directly with LV2 limiters timed by bench/compare-lv2 on the same programme.
#include "BenchAudio.h"
#include "dsp/OutputLimiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double programmeSeconds = 60.0;

// Quiet noise, two tones per channel and a decaying 60 Hz thump twice a second whose peaks go past full
// scale. Kept sample for sample the same as the test signal of bench/lv2/Lv2Bench.cpp.
juce::AudioBuffer<float> makeProgramme()
{
    const auto total = static_cast<int>(std::llround(BenchAudio::sampleRate * programmeSeconds));
    juce::AudioBuffer<float> programme(2, total);
    std::uint32_t state = 0x2545f491u;
    const auto noise = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    };
    constexpr double twoPi = 6.283185307179586;
    for (int n = 0; n < total; ++n)
    {
        const auto t = static_cast<double>(n) / BenchAudio::sampleRate;
        const auto sinceBeat = std::fmod(t, 0.5);
        const auto thump = 0.9 * std::exp(-sinceBeat / 0.05) * std::sin(twoPi * 60.0 * sinceBeat);
        programme.setSample(0, n,
                            static_cast<float>(0.05 * noise() + 0.15 * std::sin(twoPi * 220.0 * t) +
                                               0.08 * std::sin(twoPi * 1320.0 * t) + thump));
        programme.setSample(1, n,
                            static_cast<float>(0.05 * noise() + 0.15 * std::sin(twoPi * 330.0 * t) +
                                               0.08 * std::sin(twoPi * 2475.0 * t) + thump));
    }
    return programme;
}

void BM_OutputLimiter(benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto programme = makeProgramme();
    const auto total = programme.getNumSamples();
    OutputLimiter limiter;
    limiter.prepare(BenchAudio::sampleRate);
    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);

    for (auto _ : state)
    {
        for (int start = 0; start < total; start += BenchAudio::blockSize)
        {
            const auto n = std::min(BenchAudio::blockSize, total - start);
            block.setSize(2, n, false, false, true);
            block.copyFrom(0, 0, programme, 0, start, n);
            block.copyFrom(1, 0, programme, 1, start, n);
            limiter.process(block);
            benchmark::DoNotOptimize(block.getReadPointer(0));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * total);
}
} // namespace

BENCHMARK(BM_OutputLimiter)->Unit(benchmark::kMillisecond);
