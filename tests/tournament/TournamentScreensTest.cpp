#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tournament/ServicesTournament.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentScreens.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScopedEnv.h"

using platform::Tournament;
using platform::TournamentConfig;
using platform::TournamentScreens;

namespace {

struct Receiver : platform::MatchReceiver {
    int begun = 0, exited = 0;
    platform::MatchInfo last;
    void OnMatchWillBegin(const platform::MatchInfo& match) override {
        ++begun;
        last = match;
    }
    void OnPlatformWillExit() override { ++exited; }
};

engine::GameObject* Screen(std::string_view name) {
    return engine::GameObject::Find(name);
}

int RootsNamed(harness::Headless& h, std::string_view name) {
    int count = 0;
    for (const auto& root : h.engine().activeScene().roots())
        if (root->name() == name && !root->isDestroyPending()) ++count;
    return count;
}

// The text shown by the object of that name below `root`, or "" when there is none.
std::string TextOf(const engine::GameObject& root, std::string_view name) {
    if (root.name() == name)
        if (auto* t = root.GetComponent<engine::Text>()) return t->text;
    for (const auto& child : root.children()) {
        std::string found = TextOf(*child, name);
        if (!found.empty()) return found;
    }
    return "";
}

// How high on the screen the middle of the first object of that name below `root` is (canvas
// units).
float HeightOf(const engine::GameObject& root, std::string_view name) {
    const engine::GameObject* o = nullptr;
    std::function<void(const engine::GameObject&)> find = [&](const engine::GameObject& g) {
        if (o) return;
        if (g.name() == name) o = &g;
        for (const auto& child : g.children()) find(*child);
    };
    find(root);
    if (!o) return 0;
    const engine::Rect r = o->rectTransform().WorldRect();
    return r.y + r.height / 2;
}

TournamentConfig WaitingForThePlayer(float coverSeconds = 0) {
    TournamentConfig config;
    config.firstSeed = 3;
    config.exitAfterReport = false;
    config.coverSeconds = coverSeconds;
    return config;
}

TEST(TournamentCover, ShowsUntilTheMatchBeginsAndHoldsForItsTime) {
    for (float seconds : {0.0f, 0.5f}) {
        harness::Headless h;
        Tournament tournament(h.dataFolder(), WaitingForThePlayer(seconds));
        auto receiver = std::make_shared<Receiver>();
        tournament.Launch(receiver);
        engine::GameObject* cover = Screen(TournamentScreens::kCover);
        ASSERT_NE(cover, nullptr) << seconds;
        EXPECT_EQ(TextOf(*cover, "Title"), "MATCH STARTING");
        EXPECT_EQ(TextOf(*cover, "Match"), "Match 1");

        if (seconds > 0) {
            h.Advance(seconds - 0.1);
            EXPECT_EQ(receiver->begun, 0) << "the cover holds the match back";
            EXPECT_NE(Screen(TournamentScreens::kCover), nullptr);
        }
        EXPECT_TRUE(h.RunUntil([&] { return receiver->begun == 1; }, 1)) << seconds;
        h.Frame();
        EXPECT_EQ(Screen(TournamentScreens::kCover), nullptr) << "the cover goes with the begin";
        EXPECT_EQ(receiver->begun, 1);
    }
}

// The practice offered when the services refuse an entry says so before it begins, and the
// match it hands over knows it is practice (the table shows it).
TEST(TournamentCover, APracticeMatchSaysItIsPractice) {
    harness::Headless h;
    TournamentConfig config = WaitingForThePlayer();
    config.current = false;
    Tournament practice(h.dataFolder(), config);
    auto receiver = std::make_shared<Receiver>();
    practice.Launch(receiver);
    engine::GameObject* cover = Screen(TournamentScreens::kCover);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(TextOf(*cover, "Title"), "PRACTICE MATCH");
    EXPECT_EQ(TextOf(*cover, "Match"), "Its score stays on this device");
    ASSERT_TRUE(h.RunUntil([&] { return receiver->begun == 1; }, 1));
    EXPECT_TRUE(receiver->last.practice);
}

// What the player reads when the services refuse the entry: never the services' own words for
// the log, except where nothing better can be said.
TEST(EntryRefused, ThePlayerReadsWhatItMeansForThem) {
    std::tm at{};
    at.tm_year = 2027 - 1900;
    at.tm_mon = 0;
    at.tm_mday = 4;
    at.tm_hour = 23;
    at.tm_min = 3;
    const std::time_t now = timegm(&at);  // 2027-01-04T23:03:00Z
    struct Case {
        std::string error, headline, detail;
    };
    const std::string played = "player 0 has played every running tournament; the next one starts at ";
    const Case cases[] = {
        {played + "2027-01-04T23:15:00Z", "You have played this round.",
         "The next one starts in 12 min."},
        {played + "2027-01-04T23:14:30.500Z", "You have played this round.",
         "The next one starts in 12 min."},  // a part minute counts as one
        {played + "2027-01-04T23:03:40Z", "You have played this round.",
         "The next one starts in a minute."},
        {played + "2027-01-04T23:00:00Z", "You have played this round.",
         "The next one starts in a minute."},  // already due: the next PLAY enters it
        {played + "soon", "You have played this round.", "A new one starts soon."},
        {"player 3 has played tournament weekly already", "You have played this tournament.",
         "Each player plays it once."},
        {"status 500", "The tournament cannot be entered now.", "status 500"},
    };
    for (const Case& c : cases) {
        const auto words = platform::ServicesTournament::RefusalWords(c.error, now);
        EXPECT_EQ(words.headline, c.headline) << c.error;
        EXPECT_EQ(words.detail, c.detail) << c.error;
    }
    // Later than an hour ahead the local clock says when (its text depends on the zone).
    const auto later = platform::ServicesTournament::RefusalWords(played + "2027-01-05T02:00:00Z", now);
    EXPECT_EQ(later.detail.rfind("The next one starts at ", 0), 0u) << later.detail;
}

// The player reads a round by when it started in their own time, never the services' key, and
// counts of entrants agree in number.
TEST(TournamentWords, ARoundIsNamedByItsLocalStartAndEntrantsAreCountedInWords) {
    {
        harness::ScopedEnv zone("TZ", "UTC-2");  // two hours east of UTC
        tzset();
        EXPECT_EQ(TournamentScreens::Title("rolling-20270104-2300"),
                  "TOURNAMENT \u00b7 ROUND OF 01:00");
        EXPECT_EQ(TournamentScreens::Title("current"), "TOURNAMENT");
        EXPECT_EQ(TournamentScreens::Title(""), "TOURNAMENT");
        EXPECT_EQ(TournamentScreens::Title("weekly"), "TOURNAMENT weekly") << "a name of its own";
        EXPECT_EQ(TournamentScreens::Title("rolling-20270104-2300x"),
                  "TOURNAMENT rolling-20270104-2300x");
    }
    tzset();
    EXPECT_EQ(TournamentScreens::Entrants(1), "1 entrant");
    EXPECT_EQ(TournamentScreens::Entrants(0), "0 entrants");
    EXPECT_EQ(TournamentScreens::Entrants(12), "12 entrants");
}

TEST(TournamentResults, ShowTheScoreTheBestAndTheLastMatchesUntilThePlayerLeaves) {
    harness::Headless h;
    Tournament tournament(h.dataFolder(), WaitingForThePlayer());
    auto receiver = std::make_shared<Receiver>();
    const std::vector<std::optional<int>> scores = {900, std::nullopt, 1660, 1200};
    for (const std::optional<int>& score : scores) {
        tournament.Launch(receiver);
        h.Frame();
        if (score) {
            tournament.ReportScore(*score);
            h.Frame(3);
            EXPECT_EQ(receiver->exited, receiver->begun - 1) << "the screen waits for the player";
            h.TapOn(*Screen(TournamentScreens::kExitControl));
        } else {
            tournament.Exit();  // a match left without a score
        }
        h.Frame();
        EXPECT_EQ(receiver->exited, receiver->begun);
        EXPECT_EQ(Screen(TournamentScreens::kResults), nullptr);
    }

    tournament.Launch(receiver);
    h.Frame();
    tournament.ReportScore(1500);
    tournament.ReportScore(1700);  // a repeat: no second screen, the first score stands
    h.Frame();
    ASSERT_EQ(RootsNamed(h, TournamentScreens::kResults), 1);
    const engine::GameObject& results = *Screen(TournamentScreens::kResults);
    EXPECT_EQ(TextOf(results, "Title"), "Match 5 results");
    EXPECT_EQ(TextOf(results, "Score"), "1500");
    EXPECT_EQ(TextOf(results, "Best"), "Best  1660");
    EXPECT_EQ(TextOf(results, "PersonalBest"), "");
    // Without a note under the score, the best follows the score at once: no blank line.
    EXPECT_LT(HeightOf(results, "Best"), HeightOf(results, "Score"));
    EXPECT_LT(HeightOf(results, "Score") - HeightOf(results, "Best"), 170);
    struct Row {
        const char* match;
        const char* score;
    };
    const Row rows[] = {{"Match5", "1500"},
                        {"Match4", "1200"},
                        {"Match3", "1660"},
                        {"Match2", "no score"},
                        {"Match1", "900"}};
    for (const Row& row : rows) {
        const engine::GameObject* shown = results.GetChild(0)->FindChild(row.match);
        ASSERT_NE(shown, nullptr) << row.match;
        EXPECT_EQ(TextOf(*shown, "Score"), row.score) << row.match;
    }

    // One press leaves once (the back key counts as one); a second finds the control down.
    engine::GameObject* exit = Screen(TournamentScreens::kExitControl);
    h.Back();
    h.TapOn(*exit);
    h.Frame();
    EXPECT_EQ(receiver->exited, 5);
    EXPECT_FALSE(h.Logged("has already exited"));
    EXPECT_EQ(Screen(TournamentScreens::kResults), nullptr);
}

TEST(TournamentResults, ANewBestIsCalledOutAndAScoreTheStoreLostIsNotShownAsSaved) {
    harness::Headless h;
    Tournament tournament(h.dataFolder(), WaitingForThePlayer());
    auto receiver = std::make_shared<Receiver>();
    tournament.Launch(receiver);
    tournament.ReportScore(2100);
    h.Frame();
    EXPECT_EQ(TextOf(*Screen(TournamentScreens::kResults), "PersonalBest"),
              "\u2605 Your best score");
    tournament.Exit();
    h.Frame();

    tournament.Launch(receiver);
    h.Frame();
    // The match's record vanishes under the platform (another tool, a damaged file).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((h.dataFolder() + "/tournament.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM matches WHERE id = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(tournament.ReportScore(2500), platform::ReportOutcome::NotStored);
    h.Frame();
    const engine::GameObject& results = *Screen(TournamentScreens::kResults);
    EXPECT_EQ(TextOf(results, "Score"), "2500");
    EXPECT_EQ(TextOf(results, "NotSaved"), "This score could not be saved");
    EXPECT_EQ(TextOf(results, "PersonalBest"), "");
    EXPECT_EQ(TextOf(results, "Best"), "Best  2100");
    // The note stands between the score and the best.
    EXPECT_LT(HeightOf(results, "NotSaved"), HeightOf(results, "Score"));
    EXPECT_GT(HeightOf(results, "NotSaved"), HeightOf(results, "Best"));
    h.TapOn(*Screen(TournamentScreens::kExitControl));
    h.Frame();
    EXPECT_EQ(receiver->exited, 2);
}

TEST(TournamentResults, TheExitControlIsReachableOnALandscapeScreen) {
    harness::Options options;
    options.screen = {1920, 1080};
    harness::Headless h(options);
    h.engine().canvas().SetReferenceResolution({1920, 1080});
    Tournament tournament(h.dataFolder(), WaitingForThePlayer());
    auto receiver = std::make_shared<Receiver>();
    tournament.Launch(receiver);
    tournament.ReportScore(800);
    h.Frame();
    const engine::GameObject& exit = *Screen(TournamentScreens::kExitControl);
    const engine::Rect r = exit.rectTransform().WorldRect();
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.y + r.height, h.engine().canvas().size().y);
    h.TapOn(exit);
    h.Frame();
    EXPECT_EQ(receiver->exited, 1);
}

TEST(TournamentResults, WatchStandsBesideTheTopRowsAndTheOwnWhereARecordIsKept) {
    platform::StandingView view;
    view.version = 1;
    view.verdict = platform::StandingView::Verdict::Accepted;
    view.rank = 5;
    view.entrants = 6;
    // Rank 2 has no kept record; rank 4 is neither at the top nor the player's.
    for (int64_t rank = 1; rank <= 6; ++rank)
        view.rows.push_back({rank, "P" + std::to_string(rank), static_cast<int32_t>(700 - rank),
                             rank == 5, rank == 2 ? "" : "record-" + std::to_string(rank)});
    for (const bool canWatch : {true, false}) {
        SCOPED_TRACE(canWatch ? "a watcher" : "none");
        harness::Headless h;
        std::vector<std::string> watched;
        TournamentScreens::ShowStanding([view] { return view; }, [] {},
                                        canWatch ? std::function<void(const std::string&)>(
                                                       [&](const std::string& a) {
                                                           watched.push_back(a);
                                                       })
                                                 : nullptr);
        h.Frame();
        const engine::GameObject& results = *Screen(TournamentScreens::kResults);
        std::vector<int64_t> withWatch;
        for (int64_t rank = 1; rank <= 6; ++rank) {
            const engine::GameObject* row = nullptr;
            std::function<void(const engine::GameObject&)> find = [&](const engine::GameObject& g) {
                if (g.name() == "Place" + std::to_string(rank)) row = &g;
                for (const auto& child : g.children()) find(*child);
            };
            find(results);
            ASSERT_NE(row, nullptr) << rank;
            if (const engine::GameObject* watch = row->FindChild("Watch")) {
                withWatch.push_back(rank);
                h.TapOn(*watch);
                h.Frame();
            }
        }
        const std::vector<int64_t> rows = {1, 3, 5};
        const std::vector<std::string> addresses = {"record-1", "record-3", "record-5"};
        EXPECT_EQ(withWatch, canWatch ? rows : std::vector<int64_t>());
        EXPECT_EQ(watched, canWatch ? addresses : std::vector<std::string>());
    }
}

// The services' results: the player's name over the score, the best to beat while the match is
// judged, and once it is on the board how far it stands from the top and from that best.
TEST(TournamentResults, TheNameTheBestToBeatAndHowFarFromTheTopAndTheBest) {
    using V = platform::StandingView;
    auto accepted = [](int32_t score, std::optional<int32_t> best, int64_t rank, int32_t top) {
        V v;
        v.verdict = V::Verdict::Accepted;
        v.score = score;
        v.best = best;
        v.rank = rank;
        v.rows = {{1, "Top", top, rank == 1, {}}};
        return v;
    };
    const std::pair<V, const char*> cases[] = {
        {accepted(900, 1000, 3, 1500), "600 behind the top  \u00b7  100 below your best of 1000"},
        {accepted(1100, 1000, 2, 1500), "400 behind the top  \u00b7  new best, +100"},
        {accepted(1500, 1500, 1, 1500), "Top of the board!  \u00b7  equals your best"},
        {accepted(1500, std::nullopt, 1, 1500), "Top of the board!  \u00b7  your first score"},
        // Tied with the top, yet ranked second by the earlier report: nothing to catch up.
        {accepted(1500, 1600, 2, 1500), "100 below your best of 1600"},
    };
    for (const auto& [view, words] : cases)
        EXPECT_EQ(TournamentScreens::AgainstTheBest(view), words) << words;
    V judged;
    judged.best = 1000;
    EXPECT_EQ(TournamentScreens::AgainstTheBest(judged), "Your best to beat: 1000");
    judged.best.reset();
    EXPECT_EQ(TournamentScreens::AgainstTheBest(judged), "Your first tournament score");
    judged.verdict = V::Verdict::Refused;
    EXPECT_EQ(TournamentScreens::AgainstTheBest(judged), "");

    harness::Headless h;
    V shown = accepted(1100, 1000, 2, 1500);
    shown.version = 1;
    shown.name = "Zoë";
    shown.rows.push_back({2, "Zoë", 1100, true, {}});
    TournamentScreens::ShowStanding([shown] { return shown; }, [] {});
    h.Frame();
    const engine::GameObject& results = *Screen(TournamentScreens::kResults);
    EXPECT_EQ(TextOf(results, "ScoreLabel"), "Zoë  \u00b7  YOUR SCORE");
    EXPECT_EQ(TextOf(results, "AgainstTheBest"), "400 behind the top  \u00b7  new best, +100");
    std::function<const engine::GameObject*(const engine::GameObject&)> place2 =
        [&](const engine::GameObject& g) -> const engine::GameObject* {
        if (g.name() == "Place2") return &g;
        for (const auto& c : g.children())
            if (const auto* f = place2(*c)) return f;
        return nullptr;
    };
    const engine::GameObject* row = place2(results);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(*row, "Name"), "Zoë") << "the player's own row by their name";
}

}  // namespace
