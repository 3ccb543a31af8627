#include "core/MaskRebuilder.h"

#include "image/Distortions.h"
#include "image/GridConversion.h"
#include "image/Treatments.h"

#include "image/GridFixtures.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GridFixtures::gridFrom;
using GridFixtures::patternGrid;
using GridFixtures::sameGrid;
using ImageEngine::Grid;
using ImageEngine::Mask;
using ImageEngine::Settings;

constexpr int treatments = 7;
constexpr int distortions = 8;

// Settings away from the defaults, so every look does real work and shuffles draw differently per seed.
Settings look(int treatment, int distortion, int seed)
{
    Settings s;
    s.treatment = treatment;
    s.distortion = distortion;
    s.gray_contrast = 30.0f;
    s.edge_strength = 70.0f;
    s.shuffle_locality = 0.3f;
    s.shift_range = 4.0f;
    s.mirror_v = distortion % 2 == 0;
    s.dissolve_fade = 0.6f;
    s.glitch_corrupt = 0.8f;
    s.dist_seed = seed;
    return s;
}

struct Expected
{
    Grid grid;
    Mask mask;
};

Expected oneOff(const Grid& source, const Settings& s)
{
    auto grid = ImageEngine::applyDistortion(ImageEngine::applyTreatment(source, s), s);
    auto mask = ImageEngine::makeMask(grid);
    return {std::move(grid), std::move(mask)};
}

::testing::AssertionResult sameResult(const MaskRebuilder::Result& got, const Expected& expected)
{
    if (got.grid == nullptr || got.mask == nullptr)
        return ::testing::AssertionFailure() << "nothing built";
    if (const auto grids = sameGrid(*got.grid, expected.grid); !grids)
        return grids;
    if (got.mask->columns != expected.mask.columns || got.mask->rows != expected.mask.rows ||
        got.mask->left != expected.mask.left || got.mask->right != expected.mask.right)
        return ::testing::AssertionFailure() << "masks differ";
    return ::testing::AssertionSuccess();
}

Grid smallOddGrid()
{
    return gridFrom(
        [](int x, int y, float& r, float& g, float& b)
        {
            r = static_cast<float>((x * 13 + y) % 17) / 16.0f;
            g = static_cast<float>((x + y * 5) % 9) / 8.0f;
            b = static_cast<float>((x * y) % 11) / 10.0f;
        },
        37, 23);
}
} // namespace

// Every look in turn through one rebuilder, on two sources of different sizes, so each rebuild starts from
// memory the previous, different one left behind.
TEST(MaskRebuilder, GivesWhatTheOneOffFunctionsGiveForEveryLookInTurn)
{
    MaskRebuilder rebuilder;
    const std::vector<Grid> sources{patternGrid(), smallOddGrid()};
    for (int round = 0; round < 2; ++round)
        for (const auto& source : sources)
            for (int t = 0; t < treatments; ++t)
                for (int d = 0; d < distortions; ++d)
                {
                    SCOPED_TRACE("treatment " + std::to_string(t) + ", distortion " + std::to_string(d) +
                                 ", " + std::to_string(source.width) + " wide");
                    const auto s = look(t, d, 11 + round);
                    EXPECT_TRUE(sameResult(rebuilder.rebuild(source, s), oneOff(source, s)));
                }
}

// Results still held (the published mask, the one the audio thread plays, an editor's snapshot, more than
// the pools keep) are never written again.
TEST(MaskRebuilder, NeverReusesWhatSomeoneStillHolds)
{
    MaskRebuilder rebuilder;
    const auto source = patternGrid();
    std::vector<MaskRebuilder::Result> held;
    std::vector<Settings> settings;
    for (int i = 0; i < 12; ++i)
    {
        settings.push_back(look(i % treatments, 1 + i % (distortions - 1), 100 + i));
        held.push_back(rebuilder.rebuild(source, settings.back()));
        if (i % 3 == 2)
            rebuilder.rebuild(source, look(6, 4, 7)); // dropped at once, free for the next rebuild
    }

    for (size_t i = 0; i < held.size(); ++i)
    {
        SCOPED_TRACE("result " + std::to_string(i));
        EXPECT_TRUE(sameResult(held[i], oneOff(source, settings[i])));
        for (size_t j = 0; j < i; ++j)
        {
            EXPECT_NE(held[i].grid, held[j].grid);
            EXPECT_NE(held[i].mask, held[j].mask);
        }
    }
}

// Once every look has run, rebuilds allocate nothing, also while the last two results are still held, as
// the published slot and the audio thread hold them.
TEST(MaskRebuilder, AllocatesNothingOnceWarm)
{
    MaskRebuilder rebuilder;
    const auto source = patternGrid();
    std::vector<MaskRebuilder::Result> inUse(2);
    const auto everyLook = [&](int seed)
    {
        for (int t = 0; t < treatments; ++t)
            for (int d = 0; d < distortions; ++d)
            {
                inUse[0] = std::move(inUse[1]);
                inUse[1] = rebuilder.rebuild(source, look(t, d, seed));
            }
    };
    everyLook(1);

    AllocationCounter counter;
    everyLook(2);
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.releases(), 0u);
}
