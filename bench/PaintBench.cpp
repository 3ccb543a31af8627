// Painting while the audio runs: how soon a stroke reaches the mask the audio plays, and what the audio
// callback costs while a user paints (block by block, paced as a sound card paces it).
#include "BenchAudio.h"
#include "core/TessarineProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::unique_ptr<TessarineProcessor> preparedForPainting()
{
    auto processor = std::make_unique<TessarineProcessor>();
    processor->setRateAndBufferSizeDetails(BenchAudio::sampleRate, BenchAudio::blockSize);
    processor->prepareToPlay(BenchAudio::sampleRate, BenchAudio::blockSize);
    return processor;
}

// From a move of the mouse to the rebuilt mask's publication: one scan column at 1 bar and 120 BPM lasts
// 12.5 ms, the time a stroke has to be heard by the next frame.
void BM_PaintMoveToPublishedMask(benchmark::State& state)
{
    auto processor = preparedForPainting();
    auto& session = processor->paintSession();
    ImageEngine::PaintTool tool;
    tool.size = 4;
    session.beginStroke(tool, 0, 60);
    int x = 0;
    for (auto _ : state)
    {
        x = (x + 1) % ImageEngine::gridWidth;
        session.moveStroke(x, 60 + (x % 40) - 20);
        processor->waitForMask(5000);
    }
    session.endStroke();
}
BENCHMARK(BM_PaintMoveToPublishedMask)->Unit(benchmark::kMillisecond);

// Thirty seconds of audio in real time while a stroke moves every 16 ms (a mouse at 60 Hz), with undo now
// and then. Counters: the longest callback and the 99th percentile against the block's 10.7 ms, and the
// callbacks that overran it (a dropout).
void BM_CallbacksWhilePainting(benchmark::State& state)
{
    const auto seconds = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        auto processor = preparedForPainting();
        std::atomic<bool> done{false};
        std::thread painter(
            [&]
            {
                auto& session = processor->paintSession();
                ImageEngine::PaintTool tool;
                int i = 0;
                while (!done.load())
                {
                    if (i % 40 == 0)
                    {
                        tool.size = 1 << (i / 40 % 4);
                        tool.ink = static_cast<ImageEngine::PaintInk>(i / 40 % 4);
                        session.endStroke();
                        if (i % 120 == 0)
                            session.undo();
                        session.beginStroke(tool, i % 160, (i * 7) % 120);
                    }
                    session.moveStroke((i * 3) % 160, (i * 5) % 120);
                    ++i;
                    std::this_thread::sleep_for(std::chrono::milliseconds(16));
                }
                session.endStroke();
            });

        const auto blocks = static_cast<int>(seconds * BenchAudio::sampleRate / BenchAudio::blockSize);
        const auto period = std::chrono::duration<double>(BenchAudio::blockSize / BenchAudio::sampleRate);
        juce::AudioBuffer<float> block(2, BenchAudio::blockSize);
        juce::MidiBuffer midi;
        std::vector<double> callbackMs;
        callbackMs.reserve(static_cast<size_t>(blocks));
        auto due = Clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < BenchAudio::blockSize; ++s)
                    block.setSample(c, s, 0.1f * static_cast<float>((b * 31 + s * 17 + c) % 64 - 32) / 32.0f);
            const auto start = Clock::now();
            processor->processBlock(block, midi);
            callbackMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            due += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(due);
        }
        done.store(true);
        painter.join();

        const auto budgetMs = 1000.0 * BenchAudio::blockSize / BenchAudio::sampleRate;
        std::sort(callbackMs.begin(), callbackMs.end());
        state.counters["max_ms"] = callbackMs.back();
        state.counters["p99_ms"] = callbackMs[callbackMs.size() * 99 / 100];
        state.counters["budget_ms"] = budgetMs;
        state.counters["overruns"] = static_cast<double>(
            callbackMs.end() - std::upper_bound(callbackMs.begin(), callbackMs.end(), budgetMs));
    }
}
BENCHMARK(BM_CallbacksWhilePainting)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
