// Watching a record as it was played: against the viewer's frames at 1x, 2x or 4x, with pauses,
// the match ends exactly where the plain replay of its record ends; 4x takes a quarter of the
// viewer's frames, and a pause holds the match where it stands.
#include <gtest/gtest.h>

#include <cmath>

#include "app/HeadlessSession.h"
#include "engine/FileIO.h"
#include "tests/harness/Harness.h"
#include "replay/Replayer.h"
#include "replay/Watch.h"

namespace {

constexpr double kViewerFrame = 1.0 / 60;

replay::MatchRecord HeldRecord(const char* name) {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "held/records" /
                      (std::string(name) + ".rec");
    const std::optional<std::string> bytes = engine::fileio::ReadAll(path.string());
    std::string reason;
    std::optional<replay::MatchRecord> record;
    if (bytes) record = replay::Decode(*bytes, reason);
    if (!record) throw std::runtime_error(path.string() + ": " + reason);
    return *record;
}

app::Options Played(const replay::MatchRecord& record) {
    app::Options o;
    o.headless = true;
    o.platformSeed = record.platformSeed;
    o.engineSeed = record.engineSeed;
    return o;
}

// Where the match stands, as a replay's summary says (without the wall clock's time).
nlohmann::json Standing(app::HeadlessSession& session) {
    nlohmann::json s = session.Summary();
    s.erase("wallSeconds");
    return s;
}

struct Watched {
    nlohmann::json end;
    long viewerFrames = 0;
};

// Watches the whole record at `speed`; with `pauseAt`, pauses after that many viewer frames for
// as many again (which must run no recorded frame).
Watched WatchAll(const replay::MatchRecord& record, int speed, long pauseAt = -1) {
    harness::TempFolder folder;
    app::HeadlessSession session(Played(record), folder.path());
    replay::Watch watch(session.engine(), session.backend(), record);
    watch.SetSpeed(speed);
    Watched w;
    double lastProgress = 0;
    while (!watch.Done()) {
        if (w.viewerFrames == pauseAt) {
            watch.SetPaused(true);
            const size_t frame = watch.replayer().frame();
            const uint64_t engineFrames = session.engine().frameCount();
            for (long i = 0; i < pauseAt; ++i) watch.Advance(kViewerFrame);
            EXPECT_EQ(watch.replayer().frame(), frame) << "a pause holds the match";
            EXPECT_EQ(session.engine().frameCount(), engineFrames);
            watch.SetPaused(false);
        }
        watch.Advance(kViewerFrame);
        ++w.viewerFrames;
        EXPECT_GE(watch.Progress(), lastProgress);
        lastProgress = watch.Progress();
        if (w.viewerFrames > 1000000) break;
    }
    EXPECT_DOUBLE_EQ(watch.Progress(), 1);
    session.NoteMatchStart();
    w.end = Standing(session);
    return w;
}

TEST(WatchTest, EveryWayOfWatchingEndsWhereTheRecordEnds) {
    // A whole match from the window, whose frames are uneven, and a bot's at 25 ms frames.
    for (const char* name : {"window-first-run", "bot-frame-time"}) {
        SCOPED_TRACE(name);
        const replay::MatchRecord record = HeldRecord(name);
        nlohmann::json replayed;
        {
            harness::TempFolder folder;
            app::HeadlessSession session(Played(record), folder.path());
            replay::Replayer replayer(session.engine(), session.backend(), record);
            replayer.Run();
            session.NoteMatchStart();
            replayed = Standing(session);
        }
        const Watched once = WatchAll(record, 1);
        EXPECT_EQ(once.end, replayed);
        EXPECT_NEAR(once.viewerFrames, std::ceil(record.Seconds() / kViewerFrame), 2)
            << "1x takes the match's own time";
        const Watched fast = WatchAll(record, 4);
        EXPECT_EQ(fast.end, replayed);
        EXPECT_NEAR(fast.viewerFrames, once.viewerFrames / 4.0, 1) << "4x is four times sooner";
        const Watched paused = WatchAll(record, 2, 300);
        EXPECT_EQ(paused.end, replayed);
        EXPECT_NEAR(paused.viewerFrames, once.viewerFrames / 2.0, 1);
    }
}

TEST(WatchTest, SpeedsAreOneTwoAndFourOnly) {
    const replay::MatchRecord record = HeldRecord("never-reported");
    harness::TempFolder folder;
    app::HeadlessSession session(Played(record), folder.path());
    replay::Watch watch(session.engine(), session.backend(), record);
    for (const auto& [asked, kept] : {std::pair{2, 2}, {3, 2}, {0, 2}, {-4, 2}, {4, 4}, {1, 1}}) {
        watch.SetSpeed(asked);
        EXPECT_EQ(watch.speed(), kept) << asked;
    }
    watch.NextSpeed();
    EXPECT_EQ(watch.speed(), 2);
    watch.NextSpeed();
    watch.NextSpeed();
    EXPECT_EQ(watch.speed(), 1) << "round to the first";
}

}  // namespace
