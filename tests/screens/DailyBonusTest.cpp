// The daily bonus against our real services on 127.0.0.1 with a pinned day: what a stored
// claim makes due, the boxes it draws, what a claim pays and stores, and the restart rule.
#include "screens/bonus/DailyBonus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Log.h"
#include "data/NetworkTime.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "screens/hud/UI.h"
#include "tests/data/LiveServices.h"

namespace {

using testnet::Device;
using testnet::LiveServices;

constexpr int kTokenLine = static_cast<int>(Files::Param::PlayerToken);

TEST(DailyBonusDue, FollowsTheServersDateAndTheLatestClaim) {
    struct Case {
        const char* serverDate;  // the time endpoint's text, or nothing
        std::optional<DateTime> latestEnter;
        bool due;
    };
    const DateTime today{2024, 3, 7};
    const Case cases[] = {
        {nullptr, std::nullopt, false},                  // no server date: nothing due
        {nullptr, DateTime{2024, 3, 6}, false},
        {"Date=07-03-2024", DateTime{}, false},          // not fetched yet: the minimum date
        {"Date=07-03-2024", std::nullopt, true},         // first visit
        {"Date=07-03-2024", DateTime{2024, 3, 6}, true},  // yesterday
        {"Date=07-03-2024", today, false},               // already today
        {"Date=07-03-2024", DateTime{2024, 3, 5}, true},  // a gap: the series starts again
        {"Date=07-03-2024", DateTime{2024, 3, 8}, false},  // a claim dated after today
        {"Date=01-03-2024", DateTime{2024, 2, 29}, true},  // across a month (leap day)
    };
    for (const Case& c : cases) {
        NetworkTime::ForgetDateCurrent();
        if (c.serverDate) {
            ASSERT_TRUE(NetworkTime::ParseDate(c.serverDate));
        }
        DailyBonus::latestEnter = c.latestEnter;
        EXPECT_EQ(DailyBonus::IsShouldShowBonus(), c.due)
            << (c.serverDate ? c.serverDate : "no date") << ", latest "
            << (c.latestEnter ? std::to_string(c.latestEnter->day) : "none");
    }
    NetworkTime::ForgetDateCurrent();
}

// A new player on the services, back in the game on their pinned day with its stored claim
// fetched.
struct Player {
    explicit Player(const LiveServices& s) : services(s), device(s) {}
    const LiveServices& services;
    Device device;
    std::string token, path;

    // `latest` / `series` null: nothing stored. With `report`, the player then ends the match
    // and reports it.
    bool ComeBack(const nlohmann::json& latest, const nlohmann::json& series, bool report = true) {
        device.Open();
        if (!device.FramesUntil([] { return GameData::playerId.has_value(); })) return false;
        token = device.Param(kTokenLine);
        path = "users/" + std::to_string(*GameData::playerId);
        device.Close();
        if (!latest.is_null() && !services.Write(path + "/latestEnter", latest, token))
            return false;
        if (!series.is_null() && !services.Write(path + "/entersSeries", series, token))
            return false;
        device.Open();
        const bool fetched = device.FramesUntil(
            [] { return NetworkTime::DateCurrent() && DailyBonus::latestEnter != DateTime{}; },
            std::chrono::seconds(60));
        for (int i = 0; i < 3; ++i) device.session().Frame();  // the fetch decides
        // Nothing opens over the match: the bonus waits for its report.
        if (UI::menuCurrent != UI::Menu::Game) return false;
        if (report) Report();
        return fetched;
    }
    void Report() {
        app::HeadlessSession& session = device.session();
        session.PressNamed("EndMatch");
        session.PressLabelled("END");  // the question's
        auto finishShowing = [] {
            return UI::Instance && UI::Instance->finishPopUp &&
                   UI::Instance->finishPopUp->activeInHierarchy();
        };
        for (int i = 0; i < 1200 && !finishShowing(); ++i) session.Frame();
        session.PressNamed("Submit");
        for (int i = 0; i < 3; ++i) session.Frame();  // the bonus opens over the results
    }
    bool Stored(const std::string& latest, const std::string& series) {
        return device.FramesUntil([&] {
            return services.Read(path + "/latestEnter", token) == latest &&
                   services.Read(path + "/entersSeries", token) == series;
        });
    }
};

bool Highlighted(int box) {
    return DailyBonus::Instance->boxes[static_cast<size_t>(box)]->sprite ==
           DailyBonus::Instance->boxShadowSprite;
}
bool Claimed(int box) {
    return DailyBonus::Instance->boxes[static_cast<size_t>(box)]->sprite ==
           DailyBonus::Instance->boxUnlockedSprite;
}

TEST(DailyBonusOnline, AStoredClaimDecidesTheBoxesTheScreenAndThePay) {
    engine::Log::StartCapture();
    struct Case {
        const char* what;
        nlohmann::json latest, series;
        bool opens;
        int highlighted;  // -1: none
        int claimedUpTo;  // boxes 0 to this show as claimed; -1: none
        int pays;
        const char* storedSeries;
    };
    const Case cases[] = {
        {"first visit", nullptr, nullptr, true, 0, -1, 50, "0"},
        {"series 2 yesterday", "2024-03-06", "2", true, 3, 2, 200, "3"},
        {"series 5 yesterday", "2024-03-06", "5", true, -1, 5, 300, "5"},
        {"series 3 two days ago", "2024-03-05", "3", true, 0, -1, 50, "0"},
        {"a series out of range", "2024-03-06", "9", true, 0, -1, 50, "0"},
        {"claimed today", "2024-03-07", "1", false, -1, 1, 0, "1"},
    };
    LiveServices services(0, "2024-03-07");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player player(services);  // each case a player of its own
        ASSERT_TRUE(player.ComeBack(c.latest, c.series));
        EXPECT_EQ(UI::menuCurrent == UI::Menu::DailyBonus, c.opens);
        for (int box = 0; box < DailyBonus::kBoxes; ++box) {
            EXPECT_EQ(Highlighted(box), box == c.highlighted) << "box " << box;
            EXPECT_EQ(Claimed(box), box <= c.claimedUpTo) << "box " << box;
        }
        const int before = GameData::Coins();
        EXPECT_EQ(player.device.session().PressLabelled("CLAIM"), c.opens);
        DailyBonus::Instance->GetBonus();  // a second press, or a claim with nothing due
        EXPECT_EQ(GameData::Coins() - before, c.pays);
        EXPECT_TRUE(player.Stored(c.opens ? "2024-03-07" : c.latest.get<std::string>(),
                                  c.storedSeries));
        if (c.opens) {
            EXPECT_EQ(UI::menuCurrent, UI::Menu::Game);
            EXPECT_TRUE(engine::Log::Contains("<b><color=olive>SFX - COINS SHOWER</color></b>"));
        }
        if (c.storedSeries == std::string("0") && c.series == "9") {
            EXPECT_TRUE(engine::Log::Contains(
                "Daily bonus: the stored series is not 0 to 5: 9; the series starts again",
                engine::LogLevel::Warning));
        }
    }
    engine::Log::StopCapture();
}

TEST(DailyBonusOnline, OpenedByThePlayerDuringAMatchItIsShownAndPaidAfterTheReport) {
    LiveServices services(0, "2024-03-07");
    Player player(services);
    ASSERT_TRUE(player.ComeBack("2024-03-06", "2", /*report=*/false));
    app::HeadlessSession& session = player.device.session();
    UI::ShowMenu(UI::Menu::CoinsMenu);
    session.PressNamed("DailyBonusButton");
    ASSERT_EQ(UI::menuCurrent, UI::Menu::DailyBonus);
    EXPECT_TRUE(Highlighted(3));
    EXPECT_FALSE(DailyBonus::Instance->claimButton->interactable());
    EXPECT_EQ(DailyBonus::Instance->statusText->text, "Day 4: 200 coins after this match!");
    const int before = GameData::Coins();
    session.PressLabelled("CLAIM");
    EXPECT_EQ(UI::menuCurrent, UI::Menu::DailyBonus) << "a claim would leave for the table";
    EXPECT_EQ(GameData::Coins(), before);

    session.Back();  // to the menu, then the table
    session.Back();
    ASSERT_EQ(UI::menuCurrent, UI::Menu::Game);
    player.Report();
    ASSERT_EQ(UI::menuCurrent, UI::Menu::DailyBonus) << "it opens over the results";
    EXPECT_TRUE(DailyBonus::Instance->claimButton->interactable());
    EXPECT_TRUE(session.PressLabelled("CLAIM"));
    EXPECT_EQ(GameData::Coins() - before, 200);
    EXPECT_TRUE(player.Stored("2024-03-07", "3"));
}

}  // namespace
