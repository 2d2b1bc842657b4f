// The match record's binary form: what goes in comes out bit for bit, a whole window match packs
// into a few kB, and every kind of bad input is refused with a reason instead of read.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>

#include "engine/Random.h"
#include "engine/Time.h"
#include "replay/MatchRecord.h"

namespace {

using replay::MatchRecord;
using replay::RecordedEvent;
using K = RecordedEvent::Kind;

// A window match as it comes: 180 s of frames near 60 Hz in whole ticks with jitter, a few raw
// headless steps, a drag per card, every kind of event.
MatchRecord WindowLikeMatch() {
    MatchRecord r;
    r.tournament = "spring-cup";
    r.matchId = 12;
    r.platformSeed = 0xFFFFFFFFFFFFFFFFULL;
    r.engineSeed = 42;
    r.start.screen = {540, 960};
    r.start.clock = {12.345678901, 740, 617, 0.0123};
    r.start.pointer = {{10.5f, 20.25f}, {10.5f, 20.25f}, {3, 4}, false, 0};
    r.start.carried = {52, 150, 50, 0.5f, engine::ScreenOrientation::Portrait, ScreenMenu::Settings,
                       4000};
    r.start.firstTime = 1;
    r.start.inGameTutorial = 0;
    r.start.bestScore = 5120;
    engine::Pcg32 jitter(7);
    for (int i = 0; i < 180 * 60; ++i)
        r.steps.push_back(engine::StepOfTicks(30 + static_cast<int>(jitter.Next() % 5)));
    r.steps[5] = 0.0123456f;  // not whole ticks: kept as its bits
    for (uint32_t card = 0; card < 52; ++card) {
        const uint32_t f = 100 + card * 150;
        r.events.push_back({f, K::Down, {8000 + int32_t(card), 4000}, 0, {}});
        for (int m = 1; m <= 6; ++m)
            r.events.push_back({f + uint32_t(m), K::Move, {8000 - 300 * m, 4000 + 1500 * m}, 0, {}});
        r.events.push_back({f + 7, K::Up, {6200, 13000}, 0, {}});
    }
    r.events.push_back({9000, K::Key, {}, ' ', {}});
    r.events.push_back({9001, K::Back, {}, 0, {}});
    r.events.push_back({9002, K::FocusLost, {}, 0, {}});
    r.events.push_back({9003, K::Screen, {}, 0, {960, 540}});
    r.events.push_back({9003, K::Touches, {}, 2, {}});
    r.events.push_back({9004, K::Wheel, {}, -3, {}});
    r.events.push_back({9004, K::Wheel, {}, 1000, {}});
    r.events.push_back({9005, K::Key, {}, int32_t(engine::Key::PageDown), {}});
    r.events.push_back({10799, K::Close, {}, 0, {}});
    r.claimed = replay::ClaimedOutcome{5630, 4430, 52, 4, 119.75f, 0x1234567890ABCDEFULL};
    return r;
}

void ExpectSame(const MatchRecord& a, const MatchRecord& b) {
    EXPECT_EQ(a.tournament, b.tournament);
    EXPECT_EQ(a.matchId, b.matchId);
    EXPECT_EQ(a.platformSeed, b.platformSeed);
    EXPECT_EQ(a.engineSeed, b.engineSeed);
    // The time and the steps are compared by their bits, since == takes 0 and -0 for equal and a
    // NaN for different from itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(a.start.clock.time), std::bit_cast<uint64_t>(b.start.clock.time));
    EXPECT_EQ(a.start.clock.frame, b.start.clock.frame);
    EXPECT_EQ(a.start.clock.fixedStep, b.start.clock.fixedStep);
    EXPECT_EQ(a.start.clock.accumulator, b.start.clock.accumulator);
    EXPECT_EQ(a.start.pointer.position, b.start.pointer.position);
    EXPECT_EQ(a.start.pointer.pressPosition, b.start.pointer.pressPosition);
    EXPECT_EQ(a.start.carried.screenScaleFactor, b.start.carried.screenScaleFactor);
    EXPECT_EQ(a.start.carried.highscore, b.start.carried.highscore);
    EXPECT_EQ(a.start.inGameTutorial, b.start.inGameTutorial);
    EXPECT_EQ(a.start.bestScore, b.start.bestScore);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (size_t i = 0; i < a.steps.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(a.steps[i]), std::bit_cast<uint32_t>(b.steps[i])) << i;
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.claimed, b.claimed);
}

TEST(MatchRecordFormat, AWholeWindowMatchComesBackBitForBitInAFewKilobytes) {
    const MatchRecord r = WindowLikeMatch();
    const std::string bytes = replay::Encode(r);
    // The 10800 steps alone would take 43200 bytes as plain floats, so this limit holds only if
    // they are packed.
    EXPECT_LT(bytes.size(), 6000u);
    std::string reason;
    std::optional<MatchRecord> back = replay::Decode(bytes, reason);
    ASSERT_TRUE(back) << reason;
    ExpectSame(r, *back);
    // The same through base64, as it travels in JSON.
    std::optional<std::string> unpacked = replay::FromBase64(replay::ToBase64(bytes), reason);
    ASSERT_TRUE(unpacked) << reason;
    EXPECT_EQ(*unpacked, bytes);
}

TEST(MatchRecordFormat, HeadlessStepsAndAnUnreportedMatchComeBackToo) {
    MatchRecord r;
    // 5000 equal steps are 20000 bytes as plain floats; to fit into 200, a run of the same step
    // has to cost next to nothing.
    r.steps.assign(5000, static_cast<float>(1.0 / 60));
    r.steps.push_back(0.015625f);
    r.steps.push_back(1.0f);
    std::string reason;
    const std::string bytes = replay::Encode(r);
    EXPECT_LT(bytes.size(), 200u);
    std::optional<MatchRecord> back = replay::Decode(bytes, reason);
    ASSERT_TRUE(back) << reason;
    ExpectSame(r, *back);
    EXPECT_FALSE(back->claimed);
}

// A flipped byte is refused, or (a spare bit at the end of the packed body) changes nothing.
TEST(MatchRecordFormat, EveryCutShortRecordIsRefusedAndNoFlippedByteReadsAsAnotherRecord) {
    const MatchRecord original = WindowLikeMatch();
    const std::string bytes = replay::Encode(original);
    std::string reason;
    // Tries every proper prefix, from the empty string up to one byte short of the whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        reason.clear();
        ASSERT_FALSE(replay::Decode(bytes.substr(0, n), reason)) << n;
        ASSERT_TRUE(reason.starts_with("malformed match record: ")) << reason;
    }
    // Every seventh byte gets one bit flipped. Decode may refuse the result or read it, but what
    // it reads must equal the original.
    for (size_t i = 0; i < bytes.size(); i += 7) {
        std::string flipped = bytes;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
        reason.clear();
        if (std::optional<MatchRecord> read = replay::Decode(flipped, reason)) {
            ExpectSame(original, *read);
        } else {
            ASSERT_FALSE(reason.empty());
        }
    }
}

// A services tournament's record carries its entry and player and ends with a seal that holds
// only under the entry's secret and only for these bytes; one cut short anywhere, its seal
// included, reads as no record, and a record without its entry still reads as before.
TEST(MatchRecordFormat, ARecordOfAnEntryIsSealedWithItsSecret) {
    MatchRecord original = WindowLikeMatch();
    original.entry = replay::RecordEntry{81, 5, "entry 81's secret", {}};
    const std::string bytes = replay::Encode(original);
    std::string reason;
    const std::optional<MatchRecord> read = replay::Decode(bytes, reason);
    ASSERT_TRUE(read) << reason;
    ExpectSame(original, *read);
    ASSERT_TRUE(read->entry);
    EXPECT_EQ(read->entry->id, 81);
    EXPECT_EQ(read->entry->player, 5);
    EXPECT_TRUE(read->entry->secret.empty()) << "the secret is never written";
    EXPECT_EQ(read->entry->mac, bytes.substr(bytes.size() - replay::kRecordMacBytes));
    EXPECT_TRUE(replay::SealHolds(bytes, "entry 81's secret"));
    EXPECT_FALSE(replay::SealHolds(bytes, "entry 82's secret"));
    EXPECT_FALSE(replay::SealHolds(bytes, ""));
    for (size_t i = 0; i < bytes.size(); i += 5) {
        std::string flipped = bytes;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(replay::SealHolds(flipped, "entry 81's secret")) << i;
    }
    for (size_t n = bytes.size() - 2 * replay::kRecordMacBytes; n < bytes.size(); ++n) {
        reason.clear();
        EXPECT_FALSE(replay::Decode(bytes.substr(0, n), reason)) << n;
        EXPECT_TRUE(reason.starts_with("malformed match record: ")) << reason;
    }

    MatchRecord unsealed = original;
    unsealed.entry->secret.clear();
    EXPECT_THROW(replay::Encode(unsealed), std::logic_error);
    unsealed.entry.reset();
    const std::optional<MatchRecord> plain = replay::Decode(replay::Encode(unsealed), reason);
    ASSERT_TRUE(plain) << reason;
    EXPECT_FALSE(plain->entry);
    EXPECT_FALSE(replay::Decode(replay::Encode(unsealed) + bytes.substr(bytes.size() - 32), reason))
        << "a seal on a record of no entry";
}

TEST(MatchRecordFormat, ForeignOversizeAndOutOfShapeInputIsRefusedWithItsReason) {
    const std::string good = replay::Encode(WindowLikeMatch());
    std::string wrongVersion = good;
    wrongVersion[4] = 9;
    MatchRecord badStep;
    badStep.steps = {std::nanf("")};
    MatchRecord lateEvent;
    lateEvent.steps = {0.25f};
    lateEvent.events = {{3, K::Back, {}, 0, {}}};
    MatchRecord badKey;
    badKey.steps = {0.25f};
    badKey.events = {{0, K::Key, {}, 'Z', {}}};
    MatchRecord badWheel;
    badWheel.steps = {0.25f};
    badWheel.events = {{0, K::Wheel, {}, -1001, {}}};
    MatchRecord badScreen;
    badScreen.start.screen = {0, 1920};
    MatchRecord longName;
    longName.tournament = std::string(200, 't');
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "not a match record"},
        {"PK\x03\x04 a zip file", "not a match record"},
        {wrongVersion, "record version 9, this game reads 1"},
        {good + "x", "bytes after the body"},
        {std::string(replay::kMaxRecordBytes + 1, 'C'), "larger than"},
        {replay::Encode(badStep), "frame step out of range"},
        {replay::Encode(lateEvent), "an event after the last frame"},
        {replay::Encode(badKey), "unknown key"},
        {replay::Encode(badWheel), "wheel steps"},
        {replay::Encode(badScreen), "screen size out of range"},
        {replay::Encode(longName), "tournament out of range"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(replay::Decode(c.bytes, reason)) << c.reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(MatchRecordFormat, Base64TakesOnlyItsOwnAlphabet) {
    std::string reason;
    // Four bytes are 32 bits: six characters of six bits each, filled up to eight with two padding
    // signs.
    EXPECT_EQ(replay::FromBase64("Q0RWUg==", reason), "CDVR");
    EXPECT_EQ(replay::FromBase64("Q0RWUg", reason), "CDVR");  // padding left off
    // A space inside, one padding sign where two belong, a foreign character, a lone character
    // whose 6 bits cannot make a byte, and padding at the front.
    for (const char* bad : {"Q0RW Ug==", "Q0RWUg=", "Q0R*", "Q", "=Q0R"}) {
        reason.clear();
        EXPECT_FALSE(replay::FromBase64(bad, reason)) << bad;
        EXPECT_NE(reason.find("base64"), std::string::npos) << bad << ": " << reason;
    }
}

}  // namespace
