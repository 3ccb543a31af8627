#include "dsp/MaskFilter.h"
#include "dsp/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// The frame size is given as the argument (its order: 10 to 13); work goes by hops, one frame per channel
// each. The counters put every size on one scale, per 512 stereo samples.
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

void setCounters(benchmark::State& state, int hop, int hopsPerIteration = 1)
{
    const auto hops = static_cast<int64_t>(state.iterations()) * hopsPerIteration;
    state.SetItemsProcessed(hops * hop);
    // Time per 512 stereo samples, whatever the hop, so that every size compares with the others.
    state.counters["time_per_512"] = benchmark::Counter(
        static_cast<double>(hops) * hop / 512.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("frame " + std::to_string(hop * 4));
}

// The floor: the transforms the filter makes for one hop (one frame per channel), done bare on a copy of
// the input.
void floorHop(RealFft& fft, const std::vector<float>& input)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        std::copy(input.begin(), input.end(), fft.getTimeData());
        fft.forward();
        fft.inverseUnscaled(); // as the mask filter calls it
        benchmark::DoNotOptimize(fft.getTimeData()[channel]);
    }
    benchmark::ClobberMemory();
}

void BM_FftFloor(benchmark::State& state)
{
    const auto order = static_cast<int>(state.range(0));
    RealFft fft(order);
    std::vector<float> input(static_cast<size_t>(fft.getSize()));
    fillNoise(input, 1);

    for (auto _ : state)
        floorHop(fft, input);
    setCounters(state, fft.getSize() / 4);
}

// The filter and its floor in alternating runs of a few hops: close enough in time that the drift of a shared
// machine falls on both alike. The time and time_per_512 are the filter's alone; floor_us_per_512 is the
// floor's and times_floor their ratio.
void runMaskFilter(benchmark::State& state, int mode)
{
    const auto order = static_cast<int>(state.range(0));
    MaskFilter filter(order);
    filter.prepare(48000.0);
    const auto samplesPerIteration = filter.hopSize();
    const auto mask = makeBenchMask();

    RealFft fft(order);
    std::vector<float> floorInput(static_cast<size_t>(fft.getSize()));
    fillNoise(floorInput, 1);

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

    constexpr int run = 8;
    using Seconds = std::chrono::duration<double>;
    Seconds filterTime{}, floorTime{};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < run; ++i)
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
        const auto end = std::chrono::steady_clock::now();
        filterTime += end - start;
        state.SetIterationTime(Seconds(end - start).count());
        for (int i = 0; i < run; ++i)
            floorHop(fft, floorInput);
        floorTime += std::chrono::steady_clock::now() - end;
    }
    setCounters(state, samplesPerIteration, run);
    const auto blocks =
        std::max(1.0, static_cast<double>(state.iterations()) * run * samplesPerIteration / 512.0);
    state.counters["floor_us_per_512"] = floorTime.count() * 1.0e6 / blocks;
    state.counters["times_floor"] = filterTime.count() / std::max(1e-12, floorTime.count());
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
BENCHMARK(BM_MaskFilterGate)->DenseRange(10, 13)->UseManualTime();
BENCHMARK(BM_MaskFilterEq)->DenseRange(10, 13)->UseManualTime();
