// What a display last drew from, and which part of it a new tick changed.
#include "ui/ShownValues.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ShownValuesTest, ChangedBandsSaysWhatToRepaint)
{
    constexpr int bands = 4;
    // A list of one setting then two runs of four bands (say, two curves), as ticks that follow a first one.
    const std::vector<float> first{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    struct Case
    {
        const char* what;
        std::vector<float> next;
        bool any;
        bool whole;
        int low;
        int high;
    };
    const Case cases[] = {
        {"the same values", first, false, false, 0, 0},
        {"the setting", {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, true, true, 0, bands - 1},
        {"one band of the first run",
         {1.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
         true,
         false,
         1,
         1},
        {"bands of both runs", {1.0f, 0.0f, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f}, true, false, 0, 2},
        {"the last band", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f}, true, false, 3, 3},
        {"the list's length", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, true, true, 0, bands - 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShownValues ticks;
        ticks.begin();
        ticks.addAll(first);
        // The first tick is measured against nothing: all of it.
        ASSERT_TRUE(ticks.changedBands(1, bands).whole);
        ticks.begin();
        ticks.addAll(c.next);
        const auto change = ticks.changedBands(1, bands);
        EXPECT_EQ(change.any, c.any);
        if (!c.any)
            continue;
        EXPECT_EQ(change.whole, c.whole);
        EXPECT_EQ(change.lowBand, c.low);
        EXPECT_EQ(change.highBand, c.high);
        // What changed is remembered: the same list again changes nothing.
        ticks.begin();
        ticks.addAll(c.next);
        EXPECT_FALSE(ticks.changedBands(1, bands).any);
    }
}
