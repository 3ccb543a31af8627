// Post chain cost per stage and for the whole chain: 48 kHz stereo, one 512-sample block per iteration
// (one PostChain::process call), noise input, denormals flushed as in the processor's block loop.
#include "BenchAudio.h"
#include "dsp/PostChain.h"
#include "dsp/StereoReverbEngine.h"

#include <benchmark/benchmark.h>

namespace
{

PostChainParams benchSettings(bool drive, bool delay, bool reverb, bool eq, std::int32_t reverbType)
{
    PostChainParams p;
    p.driveOn = drive;
    p.drive = 0.5f;
    p.driveToneHz = 6000.0f;
    p.driveMix = 0.8f;
    p.delayOn = delay;
    p.delayTimeMs = 350.0f;
    p.delayFeedback = 0.5f;
    p.delayMix = 0.3f;
    p.reverbOn = reverb;
    p.reverbType = reverbType;
    p.reverbSize = 0.6f;
    p.reverbMix = 0.3f;
    p.eqOn = eq;
    p.eqNodes = {EqNodeParams{EqMode::highPass, 80.0f, 0.71f, 0.0f},
                 EqNodeParams{EqMode::bell, 1000.0f, 2.0f, 4.0f},
                 EqNodeParams{EqMode::bell, 8000.0f, 0.71f, -3.0f}};
    return p;
}

// One block of stereo noise at -6 dBFS peak, the same for every benchmark here.
juce::AudioBuffer<float> benchNoise()
{
    juce::Random random(1);
    juce::AudioBuffer<float> source(2, BenchAudio::blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < BenchAudio::blockSize; ++i)
            source.setSample(c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return source;
}

void runChain(benchmark::State& state, const PostChainParams& params)
{
    juce::ScopedNoDenormals noDenormals;
    PostChain chain;
    chain.prepare(BenchAudio::sampleRate);

    const auto source = benchNoise();
    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);

    for (auto _ : state)
    {
        block.makeCopyOf(source, true);
        chain.process(block, params);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BenchAudio::blockSize);
}

void BM_PostChainDrive(benchmark::State& state)
{
    runChain(state, benchSettings(true, false, false, false, ReverbType::plate));
}

void BM_PostChainDelay(benchmark::State& state)
{
    runChain(state, benchSettings(false, true, false, false, ReverbType::plate));
}

// Argument: reverb type (0 Plate, 1 Hall, 2 NonLinear, 3 Gated).
void BM_PostChainReverb(benchmark::State& state)
{
    runChain(state, benchSettings(false, false, true, false, static_cast<std::int32_t>(state.range(0))));
}

void BM_PostChainEq(benchmark::State& state)
{
    runChain(state, benchSettings(false, false, false, true, ReverbType::plate));
}

// Argument: reverb type, as above.
void BM_PostChainEverythingOn(benchmark::State& state)
{
    runChain(state, benchSettings(true, true, true, true, static_cast<std::int32_t>(state.range(0))));
}

// The reverb engine alone against the framework's reverb it reproduces, with the "Plate" settings and
// parameters set before every block as ReverbStage does.
template <typename Engine> void runReverbEngine(benchmark::State& state, Engine& engine)
{
    juce::ScopedNoDenormals noDenormals;
    const auto source = benchNoise();
    juce::AudioBuffer<float> block(2, BenchAudio::blockSize);
    const auto settings = ReverbStage::engineSettings(ReverbType::plate, 0.6f, 0.5f);

    for (auto _ : state)
    {
        block.makeCopyOf(source, true);
        engine.setParameters(settings);
        engine.processStereo(block.getWritePointer(0), block.getWritePointer(1), BenchAudio::blockSize);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BenchAudio::blockSize);
}

void BM_ReverbEngine(benchmark::State& state)
{
    StereoReverbEngine engine;
    engine.setSampleRate(BenchAudio::sampleRate);
    runReverbEngine(state, engine);
}

void BM_FrameworkReverb(benchmark::State& state)
{
    juce::Reverb engine;
    engine.setSampleRate(BenchAudio::sampleRate);
    runReverbEngine(state, engine);
}
} // namespace

BENCHMARK(BM_PostChainDrive);
BENCHMARK(BM_PostChainDelay);
BENCHMARK(BM_PostChainReverb)->DenseRange(0, 3);
BENCHMARK(BM_PostChainEq);
BENCHMARK(BM_PostChainEverythingOn)->DenseRange(0, 3);
BENCHMARK(BM_ReverbEngine);
BENCHMARK(BM_FrameworkReverb);
