/*
 * Times the two image stages of a mask rebuild, treatment then distortion, for every pairing of
 * the seven treatments and eight distortions. A synthetic grid is built once before the timed
 * loop; the treatment reads it and its output feeds the distortion. The benchmark arguments serve
 * both as the setting values and as indexes into the name tables, so the tables and the registered
 * ranges must change together.
 */
#include "image/Distortions.h"
#include "image/Treatments.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
const char* const treatmentNames[] = {"Raw", "Gray", "Dither", "Half", "Ascii", "Poster", "Edge"};
const char* const distortionNames[] = {"None",     "Shuffle", "Shift",  "Mirror",
                                       "Dissolve", "Swap",    "Glitch", "Reduce"};

// Smooth gradients plus a fine checker, so every style has both flat areas and edges to work on.
ImageEngine::Grid benchGrid()
{
    auto grid = ImageEngine::Grid::blank(ImageEngine::gridWidth, ImageEngine::gridHeight);
    for (int y = 0; y < grid.height; ++y)
    {
        for (int x = 0; x < grid.width; ++x)
        {
            const size_t i = grid.index(x, y);
            // The ramps below stop at 0.75 to leave room for this 0.25, so red and green stay
            // within 0 to 1: a lit square in the last column gives 0.75 + 0.25 = 1.
            const float checker = ((x / 5 + y / 5) % 2 == 0) ? 0.25f : 0.0f;
            grid.red[i] = static_cast<float>(x) / static_cast<float>(grid.width - 1) * 0.75f + checker;
            grid.green[i] = static_cast<float>(y) / static_cast<float>(grid.height - 1) * 0.75f + checker;
            // The product wraps, which gives blue hard steps: 255 maps to 1, 256 drops back to 0.
            grid.blue[i] = static_cast<float>((x * y) % 256) / 255.0f;
        }
    }
    return grid;
}

// One rebuild's image work, minus the mask conversion.
void BM_TreatmentThenDistortion(benchmark::State& state)
{
    const ImageEngine::Grid source = benchGrid();
    ImageEngine::Settings settings;
    settings.treatment = static_cast<std::int32_t>(state.range(0));
    settings.distortion = static_cast<std::int32_t>(state.range(1));

    // Into kept buffers, as the mask worker does.
    ImageEngine::Grid treated;
    ImageEngine::Grid distorted;
    ImageEngine::GridScratch scratch;
    for (auto _ : state)
    {
        ImageEngine::applyTreatment(source, settings, treated, scratch);
        ImageEngine::applyDistortion(treated, settings, distorted, scratch);
        benchmark::DoNotOptimize(distorted.red.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(treatmentNames[state.range(0)]) + "+" + distortionNames[state.range(1)]);
}
} // namespace

BENCHMARK(BM_TreatmentThenDistortion)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), benchmark::CreateDenseRange(0, 7, 1)})
    ->ArgNames({"treatment", "distortion"})
    ->Unit(benchmark::kMicrosecond);
