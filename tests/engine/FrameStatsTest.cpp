#include "engine/FrameStats.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using engine::FrameStats;
using namespace std::chrono_literals;

// Frames shown 10 ms apart, one shown 40 ms after the one before (two held frames in between),
// and a menu that answers from the third frame shown.
TEST(FrameStatsTest, IntervalsHeldFramesAndStartFollowTheFramesShown) {
    const auto start = FrameStats::Clock::now();
    FrameStats stats(start);
    int asked = 0;
    stats.WatchUsable([&] { return ++asked == 3; });
    auto at = start + 50ms;
    for (int i = 0; i < 5; ++i) {
        stats.Shown(at);
        at += 10ms;
    }
    stats.Held();
    stats.Held();
    stats.Shown(at + 20ms);  // 30 ms after the last: two frames late
    stats.Shown(at + 38ms);  // 18 ms: one a 60 Hz display shows late

    const FrameStats::Figures f = stats.Intervals();
    EXPECT_NEAR(f.median, 0.010, 1e-6);
    EXPECT_NEAR(f.worst, 0.030, 1e-6);
    EXPECT_EQ(f.overBudget, 2u);
    EXPECT_EQ(f.overTwoFrames, 0u);
    EXPECT_EQ(stats.held(), 2u);
    ASSERT_TRUE(stats.toFirstFrame());
    EXPECT_NEAR(*stats.toFirstFrame(), 0.050, 1e-6);
    ASSERT_TRUE(stats.toUsable());
    EXPECT_NEAR(*stats.toUsable(), 0.070, 1e-6);
    EXPECT_EQ(asked, 3) << "asked no more once it said yes";
    EXPECT_NE(stats.Summary().find("held for art: 2 frames"), std::string::npos);
}

TEST(FrameStatsTest, ARunWithNoFrameShownSaysSo) {
    FrameStats stats;
    stats.Add(0.001, 0.002);
    stats.Held();
    EXPECT_FALSE(stats.toFirstFrame());
    EXPECT_EQ(stats.Intervals().overBudget, 0u);
    EXPECT_NE(stats.Summary().find("start to first frame: none, to a usable menu: none"),
              std::string::npos);
}

}  // namespace
