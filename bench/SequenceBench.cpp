// Picture sequences: the worker's rebuild of a 64-frame sequence (per frame), and the memory its published
// frames take.
#include "core/TessarineProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// Each picture is encoded to PNG in memory, so the processor is handed named file bytes rather
// than pixels. The drawing depends only on i, so every run measures the same frames.
std::vector<PictureFile> sixtyFourFrames()
{
    std::vector<PictureFile> frames;
    for (int i = 0; i < PictureIntake::maxFrames; ++i)
    {
        juce::Image image(juce::Image::RGB, 160, 120, true);
        juce::Graphics g(image);
        g.setColour(juce::Colour::fromHSV(static_cast<float>(i) / 64.0f, 0.8f, 0.9f, 1.0f));
        // The band's top wraps below 100, which keeps its 20 rows inside the 120: frame 14 starts
        // at 98, frame 15 at 5.
        g.fillRect(0, (i * 7) % 100, 160, 20);
        g.fillEllipse(static_cast<float>(i * 2), 30.0f, 40.0f, 50.0f);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(image, png);
        frames.push_back({"frame" + juce::String(i) + ".png", png.getMemoryBlock()});
    }
    return frames;
}

void setParameter(TessarineProcessor& p, const char* id, float value)
{
    // The value is in the parameter's own units; the id must exist, as the pointer is used
    // unchecked.
    auto* parameter = p.parameterState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Counters: the rebuild per frame after a parameter change (a treatment and a distortion on), and the bytes
// of the grids and masks published for all 64 frames.
void BM_RebuildSixtyFourFrames(benchmark::State& state)
{
    TessarineProcessor processor;
    processor.loadPictures(sixtyFourFrames());
    // Lets the build started by loading finish, so it cannot run into the first timed round.
    processor.waitForMask(60000);
    int round = 0;
    double elapsedMs = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Neither setting is ever 0, and both change from round to round: round 6 sets 1 and 7,
        // round 7 sets 2 and 1.
        setParameter(processor, "treatment", static_cast<float>(1 + round % 6));
        setParameter(processor, "distortion", static_cast<float>(1 + round++ % 7));
        // The rebuild happens on the worker, so the clock has to run until this returns.
        processor.waitForMask(60000);
        elapsedMs += juce::Time::getMillisecondCounterHiRes() - start;
    }
    const auto frames = processor.maskSnapshot().frames;
    size_t bytes = 0;
    for (size_t i = 0; i < frames->masks.size(); ++i)
    {
        const auto& grid = *frames->grids[i];
        const auto& mask = *frames->masks[i];
        bytes +=
            (grid.red.size() + grid.green.size() + grid.blue.size() + mask.left.size() + mask.right.size()) *
            sizeof(float);
    }
    state.counters["frames"] = static_cast<double>(frames->masks.size());
    state.counters["published_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // For example, 10 rounds taking 6400 ms in all over 64 frames give 10 ms.
    state.counters["ms_per_frame"] = elapsedMs /
                                     static_cast<double>(std::max<int64_t>(1, state.iterations())) /
                                     static_cast<double>(frames->masks.size());
}
// Wall time, because the main thread's CPU time would leave out the worker's.
BENCHMARK(BM_RebuildSixtyFourFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
