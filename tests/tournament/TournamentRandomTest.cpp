#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tournament/TournamentRandom.h"
#include "tests/harness/Harness.h"

using platform::ScriptedDrawError;
using platform::SharedRandom;

namespace {

struct Bounds {
    int min;
    int max;
};

// The deal generator's bounds, and the widest ones an int allows.
const Bounds kBounds[] = {{0, 2147483647}, {0, 71},   {0, 52},           {0, 51},
                          {0, 8},          {0, 4},    {0, 100},          {25, 51},
                          {0, 24},         {-10, 10}, {INT_MIN, INT_MAX}};

// min + floor(x / 2^32 * span), in exact integer arithmetic: x * span < 2^64.
int Expected(uint32_t x, Bounds b) {
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b.max) - b.min);
    return static_cast<int>(b.min + static_cast<int64_t>((x * span) >> 32));
}

TEST(TournamentRandom, RangeIsMinPlusFloorOfOneDrawOver2To32AndStaysInRange) {
    SharedRandom random = SharedRandom::Seeded(7);
    engine::Pcg32 reference(7);
    uint64_t draws = 0;
    for (int round = 0; round < 2000; ++round) {
        for (Bounds b : kBounds) {
            int n = random.Range(b.min, b.max);
            ASSERT_EQ(n, Expected(reference.Next(), b))
                << "Range(" << b.min << ", " << b.max << ") at draw " << draws + 1;
            ASSERT_GE(n, b.min);
            ASSERT_LT(n, b.max);
            ++draws;
        }
    }
    EXPECT_EQ(random.drawCount(), draws);
}

TEST(TournamentRandom, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
    SharedRandom a = SharedRandom::Seeded(42);
    SharedRandom b = SharedRandom::Seeded(42);
    SharedRandom c = SharedRandom::Seeded(43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        int n = a.Range(0, 52);
        ASSERT_EQ(n, b.Range(0, 52));
        differences += n != c.Range(0, 52);
    }
    EXPECT_GT(differences, 900);
}

// An empty range has no value to give; it still takes its draw so the deal's later draws keep
// their place in the stream (or the script).
TEST(TournamentRandom, AnEmptyRangeReturnsMinWarnsAndTakesItsDraw) {
    harness::Headless h;
    SharedRandom seeded = SharedRandom::Seeded(5);
    engine::Pcg32 reference(5);
    EXPECT_EQ(seeded.Range(5, 5), 5);
    EXPECT_EQ(seeded.Range(5, 3), 5);
    reference.Next();
    reference.Next();
    EXPECT_EQ(seeded.Range(0, 52), Expected(reference.Next(), {0, 52}));
    EXPECT_EQ(seeded.drawCount(), 3u);
    EXPECT_TRUE(
        h.Logged("Shared random: Range(5, 5) is empty; returning 5", engine::LogLevel::Warning));
    EXPECT_TRUE(
        h.Logged("Shared random: Range(5, 3) is empty; returning 5", engine::LogLevel::Warning));

    SharedRandom scripted = SharedRandom::Scripted({99, 3});
    EXPECT_EQ(scripted.Range(2, 2), 2);
    EXPECT_EQ(scripted.Range(0, 4), 3);
    EXPECT_EQ(scripted.drawCount(), 2u);
}

TEST(TournamentRandom, ScriptedDrawsComeBackInOrder) {
    SharedRandom random = SharedRandom::Scripted({3, 0, 50, -4});
    EXPECT_EQ(random.Range(0, 8), 3);
    EXPECT_EQ(random.Range(0, 1), 0);
    EXPECT_EQ(random.Range(25, 51), 50);
    EXPECT_EQ(random.Range(-10, 10), -4);
    EXPECT_EQ(random.drawCount(), 4u);
}

TEST(TournamentRandom, AScriptedDrawOutOfBoundsOrMissingNamesTheDrawAndTheBounds) {
    struct Case {
        std::vector<int> script;
        Bounds asked;
        std::string message;
    };
    const Case cases[] = {
        {{1, 8}, {0, 8}, "scripted draw 2 is 8, outside Range(0, 8)"},
        {{1, 24}, {25, 51}, "scripted draw 2 is 24, outside Range(25, 51)"},
        {{1}, {0, 100}, "scripted draws ran out at draw 2 (Range(0, 100))"},
    };
    for (const Case& c : cases) {
        SharedRandom random = SharedRandom::Scripted(c.script);
        random.Range(0, 2);
        try {
            random.Range(c.asked.min, c.asked.max);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ScriptedDrawError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.drawNumber(), 2u);
            EXPECT_EQ(e.min(), c.asked.min);
            EXPECT_EQ(e.max(), c.asked.max);
        }
        EXPECT_EQ(random.drawCount(), 1u) << c.message;
    }
}

TEST(TournamentRandom, ADrawsFileParsesOrSaysWhereItIsWrong) {
    struct Case {
        std::string text;
        std::vector<int> draws;
        std::string error;
    };
    const Case cases[] = {
        {"3 0\n 50\t-2\n", {3, 0, 50, -2}, ""},
        {"1\r\n2\r\n", {1, 2}, ""},
        {"", {}, ""},
        {"-2147483648 2147483647", {INT_MIN, INT_MAX}, ""},
        {"1 2\n3 x7\n", {}, "line 2: \"x7\" is not an integer"},
        {"1 2.5", {}, "line 1: \"2.5\" is not an integer"},
        {"1,2", {}, "line 1: \"1,2\" is not an integer"},
        {"\n\n2147483648", {}, "line 3: \"2147483648\" does not fit a 32-bit integer"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto draws = platform::ParseScriptedDraws(c.text, error);
        if (c.error.empty()) {
            ASSERT_TRUE(draws) << c.text << ": " << error;
            EXPECT_EQ(*draws, c.draws) << c.text;
        } else {
            EXPECT_FALSE(draws) << c.text;
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(TournamentRandom, ReadingADrawsFileNamesTheFileOnFailure) {
    harness::TempFolder folder;
    std::string error;
    const std::string missing = folder.path() + "/missing.txt";
    EXPECT_FALSE(platform::ReadScriptedDraws(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    const std::string bad = folder.path() + "/draws.txt";
    ASSERT_TRUE(engine::fileio::WriteAtomically(bad, "4 5\nsix\n"));
    EXPECT_FALSE(platform::ReadScriptedDraws(bad, error));
    EXPECT_EQ(error, "draws file " + bad + ", line 2: \"six\" is not an integer");

    ASSERT_TRUE(engine::fileio::WriteAtomically(bad, "4 5\n6\n"));
    auto draws = platform::ReadScriptedDraws(bad, error);
    ASSERT_TRUE(draws) << error;
    EXPECT_EQ(*draws, (std::vector<int>{4, 5, 6}));
}

}  // namespace
