#include "dsp/MaskFilter.h"
#include "dsp/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Every iteration is one hop of the frame size given as the argument (its order: 10 to 13), i.e. one
// frame per channel; the counters put every size on one scale, per 512 stereo samples.
namespace
{
float hashToUnit(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x >> 8) / 16777215.0f;
}

ImageEngine::Mask makeBenchMask()
{
    ImageEngine::Mask mask;
    mask.columns = 160;
    mask.rows = 120;
    const auto cells = static_cast<size_t>(mask.columns * mask.rows);
    mask.left.resize(cells);
    mask.right.resize(cells);
    for (size_t i = 0; i < cells; ++i)
    {
        mask.left[i] = hashToUnit(static_cast<uint32_t>(2 * i));
        mask.right[i] = hashToUnit(static_cast<uint32_t>(2 * i + 1));
    }
    return mask;
}

void fillNoise(std::vector<float>& samples, uint32_t seed)
{
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = hashToUnit(seed + static_cast<uint32_t>(i)) - 0.5f;
}

void setCounters(benchmark::State& state, int hop)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * hop);
    // Time per 512 stereo samples, whatever the hop, so that every size compares with the others.
    state.counters["time_per_512"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * hop / 512.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("frame " + std::to_string(hop * 4));
}

void BM_FftFloor(benchmark::State& state)
{
    const auto order = static_cast<int>(state.range(0));
    RealFft fft(order);
    std::vector<float> input(static_cast<size_t>(fft.getSize()));
    fillNoise(input, 1);

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy(input.begin(), input.end(), fft.getTimeData());
            fft.forward();
            fft.inverse();
            benchmark::DoNotOptimize(fft.getTimeData()[channel]);
        }
        benchmark::ClobberMemory();
    }
    setCounters(state, fft.getSize() / 4);
}

void runMaskFilter(benchmark::State& state, int mode)
{
    MaskFilter filter(static_cast<int>(state.range(0)));
    filter.prepare(48000.0);
    const auto samplesPerIteration = filter.hopSize();
    const auto mask = makeBenchMask();

    ScanClock clock;
    clock.synced = false;
    clock.rateHz = 0.5;
    clock.sampleRate = 48000.0;

    const auto n = static_cast<size_t>(samplesPerIteration);
    std::vector<float> left(n), right(n);
    std::vector<float> sourceLeft(n), sourceRight(n);
    fillNoise(sourceLeft, 11);
    fillNoise(sourceRight, 23);
    float* channels[] = {left.data(), right.data()};

    for (auto _ : state)
    {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        filter.process(channels, 2, samplesPerIteration, &mask, mode, 0.8f, clock, 0);
        clock.phase =
            ScanClock::advancePhase(clock.phase, samplesPerIteration, clock.rateHz, clock.sampleRate);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, samplesPerIteration);
}

void BM_MaskFilterGate(benchmark::State& state)
{
    runMaskFilter(state, 0);
}

void BM_MaskFilterEq(benchmark::State& state)
{
    runMaskFilter(state, 1);
}
} // namespace

// One run per resolution, Tight to Ultra.
BENCHMARK(BM_FftFloor)->DenseRange(10, 13);
BENCHMARK(BM_MaskFilterGate)->DenseRange(10, 13);
BENCHMARK(BM_MaskFilterEq)->DenseRange(10, 13);
