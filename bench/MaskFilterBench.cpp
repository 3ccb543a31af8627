#include "dsp/MaskFilter.h"
#include "dsp/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Every iteration is one hop: 512 stereo samples, i.e. one frame per channel.
namespace
{
constexpr int samplesPerIteration = MaskFilter::hopSize;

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

// Time per iteration is the time per 512 stereo samples; items are samples per channel.
void setPer512Counters(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * samplesPerIteration);
    state.counters["samples_per_iteration"] = samplesPerIteration;
    state.SetLabel("time per 512 stereo samples");
}

void BM_FftFloor(benchmark::State& state)
{
    RealFft fft(MaskFilter::fftOrder);
    std::vector<float> input(MaskFilter::fftSize);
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
    setPer512Counters(state);
}

void runMaskFilter(benchmark::State& state, int mode)
{
    MaskFilter filter;
    filter.prepare(48000.0);
    const auto mask = makeBenchMask();

    ScanClock clock;
    clock.synced = false;
    clock.rateHz = 0.5;
    clock.sampleRate = 48000.0;

    std::vector<float> left(samplesPerIteration), right(samplesPerIteration);
    std::vector<float> sourceLeft(samplesPerIteration), sourceRight(samplesPerIteration);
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
    setPer512Counters(state);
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

BENCHMARK(BM_FftFloor);
BENCHMARK(BM_MaskFilterGate);
BENCHMARK(BM_MaskFilterEq);
