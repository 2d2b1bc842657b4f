// The daily challenge: the calendar of this and last month, the deal made from the date, a
// match started from a day cell, and the record of wins on our real services (a crown once
// per day, a better time replacing a worse one and never the reverse), read back as marks.
#include "screens/daily/Daily.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HeadlessSession.h"
#include "engine/Log.h"
#include "match/Game.h"
#include "screens/daily/Calendar.h"
#include "screens/bonus/DailyBonus.h"
#include "data/DailyRecord.h"
#include "data/NetworkTime.h"
#include "data/Outbox.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "data/Statistic.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"
#include "tests/data/LiveServices.h"

namespace {

using testnet::Device;
using testnet::LiveServices;

std::vector<int> Deck() {
    std::vector<int> cards;
    for (const auto& c : Game::Instance->deck->cardsSerialized)
        cards.push_back(c.suit * 13 + c.number);
    return cards;
}

int Column(const Day& cell) {
    return static_cast<int>(cell.gameObject().rectTransform().anchoredPosition.x / Calendar::Instance->cellStep) + 3;
}
std::string Row(const Day& cell) { return cell.gameObject().parent()->name(); }
bool Choosable(int day) {
    return Calendar::Instance->DayCell(day)->gameObject().GetComponent<engine::Button>()->interactable();
}

TEST(DailySeed, IsMadeFromTheDateAlone) {
    struct Case {
        DateTime date;
        int seed;
    };
    const Case cases[] = {{{2024, 3, 7}, 24388}, {{2024, 3, 20}, 24401}, {{2025, 3, 8}, 24401},
                          {{2026, 12, 31}, 24715}};
    for (const Case& c : cases) EXPECT_EQ(Daily::DailySeed(c.date), c.seed) << c.date.day;
}

TEST(Calendar, ShowsThisMonthUpToTodayAndAllOfTheMonthBefore) {
    matchplay::Match m;
    NetworkTime::PinDeviceDate(DateTime{2024, 3, 10});
    Calendar& calendar = *Calendar::Instance;
    calendar.OpenMonth(DateTime{2024, 3, 10}, true);
    m.Play("wait 0.1\n");
    EXPECT_EQ(calendar.days.size(), 31u);
    EXPECT_EQ(calendar.activeDays, 10);
    EXPECT_TRUE(Choosable(10));
    EXPECT_FALSE(Choosable(11));
    EXPECT_EQ(calendar.monthText->text, "March 2024");
    EXPECT_EQ(Column(*calendar.DayCell(1)), 4) << "1 March 2024 was a Friday";
    EXPECT_EQ(Row(*calendar.DayCell(3)), "Week0");
    EXPECT_EQ(Row(*calendar.DayCell(4)), "Week1") << "weeks start on Monday";
    EXPECT_FALSE(calendar.nextButton->interactable());
    EXPECT_TRUE(calendar.prevButton->interactable());

    Daily::Instance->ChooseDay(10);
    calendar.OpenPrevMonth();
    m.Play("wait 0.1\n");
    EXPECT_EQ(calendar.monthText->text, "February 2024");
    EXPECT_EQ(Daily::Instance->dateText->text, "February 10") << "what PLAY deals";
    EXPECT_EQ(calendar.days.size(), 29u);
    EXPECT_EQ(calendar.activeDays, 29) << "every day of the month before";
    EXPECT_TRUE(calendar.nextButton->interactable());
    EXPECT_FALSE(calendar.prevButton->interactable());
    calendar.OpenPrevMonth();  // no month before that one
    EXPECT_EQ(calendar.monthText->text, "February 2024");

    calendar.OpenNextMonth();
    m.Play("wait 0.1\n");
    EXPECT_EQ(calendar.monthText->text, "March 2024");
    EXPECT_TRUE(calendar.isCurrentMonth);
    EXPECT_FALSE(calendar.nextButton->interactable());

    // A month that starts on a Sunday: day 1 alone in its week, day 2 first in the next.
    calendar.OpenMonth(DateTime{2024, 9, 1}, false);
    m.Play("wait 0.1\n");
    EXPECT_EQ(Column(*calendar.DayCell(1)), 6);
    EXPECT_EQ(Row(*calendar.DayCell(1)), "Week0");
    EXPECT_EQ(Row(*calendar.DayCell(2)), "Week1");
    EXPECT_EQ(Column(*calendar.DayCell(2)), 0);
    EXPECT_EQ(Row(*calendar.DayCell(30)), "Week5");

    // In January the month before is last year's.
    NetworkTime::PinDeviceDate(DateTime{2025, 1, 3});
    calendar.OpenMonth(DateTime{2025, 1, 3}, true);
    calendar.OpenPrevMonth();
    m.Play("wait 0.1\n");
    EXPECT_EQ(calendar.monthText->text, "December 2024");
    EXPECT_EQ(calendar.days.size(), 31u);
    NetworkTime::PinDeviceDate(std::nullopt);
}

TEST(DailyDeal, TheSameDayDealsTheSameDeckWhateverTheMatchStreams) {
    std::vector<int> decks[3];
    const DateTime days[3] = {{2024, 3, 7}, {2024, 3, 7}, {2024, 3, 8}};
    for (int i = 0; i < 3; ++i) {
        app::Options options = matchplay::Match::Defaults();
        options.platformSeed = 100 + i;
        options.engineSeed = 200 + i;
        matchplay::Match m("", options);
        Daily::Instance->PlayDaily(days[i]);
        ASSERT_TRUE(Game::isDailyGame);
        EXPECT_FALSE(Game::isTimeAttack);
        decks[i] = Deck();
    }
    EXPECT_EQ(decks[0], decks[1]);
    EXPECT_NE(decks[0], decks[2]);
}

// The daily win of `date` recorded, with its time; true once the record is made and sent.
bool Win(Device& device, DateTime date, float time) {
    GameData::Instance->DailyWon(40, time, date);
    return device.session().WaitForDailyRecord(std::chrono::seconds(10));
}

TEST(DailyOnline, ADayCellStartsThatDaysDealAndWinsAreCrownedOnceAndKeepTheBestTime) {
    LiveServices services(0, "2024-03-07");
    Device device(services);
    engine::Log::StartCapture();
    device.Open(false, true);  // a tournament's match would not deal a day
    // The first visit's bonus screen opens on its own; the player goes on from there.
    ASSERT_TRUE(device.FramesUntil([] {
        return NetworkTime::DateCurrent().has_value() && DailyBonus::latestEnter != DateTime{};
    }));
    const std::string token = device.Param(static_cast<int>(Files::Param::PlayerToken));
    app::HeadlessSession& s = device.session();

    // From the menu's DAILY: today's month, today chosen; a cell, then PLAY.
    UI::ShowMenu(UI::Menu::Main);
    s.PressNamed("DailyChallengeButton");
    ASSERT_EQ(UI::menuCurrent, UI::Menu::DailyChallenge);
    EXPECT_EQ(Calendar::Instance->monthText->text, "March 2024");
    EXPECT_EQ(Daily::Instance->dateText->text, "March 7");
    s.PressNamed("Day5");
    EXPECT_EQ(Daily::Instance->dateText->text, "March 5");
    ASSERT_TRUE(s.PressLabelled("PLAY"));
    EXPECT_TRUE(engine::Log::Contains("Daily challenge 2024-03-05, seed 24386"));
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Game);
    ASSERT_TRUE(Game::isDailyGame);
    const std::vector<int> fromTheCell = Deck();
    Daily::Instance->PlayDaily(DateTime{2024, 3, 5});
    EXPECT_EQ(Deck(), fromTheCell);

    struct Step {
        DateTime day;
        float time;
        bool onTime;
        float storedTime;
        const char* crowns;
    };
    const Step steps[] = {
        {{2024, 3, 7}, 100, true, 100, "1"},  // on its own day: a crown
        {{2024, 3, 7}, 120, true, 100, "1"},  // slower: the earlier result stands
        {{2024, 3, 7}, 100, true, 100, "1"},  // as fast: stands too
        {{2024, 3, 7}, 80, true, 80, "1"},    // faster: replaces it, no second crown
        {{2024, 3, 6}, 90, false, 90, "1"},   // a past day: solved, no crown
        {{2024, 3, 6}, 70, false, 70, "1"},
    };
    for (const Step& step : steps) {
        const std::string day = Technical::ConvertDateTimeToDateString(step.day);
        SCOPED_TRACE(day + " in " + std::to_string(step.time));
        ASSERT_TRUE(Win(device, step.day, step.time));
        const nlohmann::json stored = services.Read("daily/" + day + "/users/0", token);
        EXPECT_EQ(stored["isOnTime"], step.onTime) << stored.dump();
        EXPECT_FLOAT_EQ(stored["time"].get<float>(), step.storedTime) << stored.dump();
        EXPECT_EQ(services.Read("users/0/daily/" + day, token), stored);
        EXPECT_EQ(services.Read("users/0/crowns", token), step.crowns);
    }
    EXPECT_EQ(StatisticSave::Read()->Crowns, 1);

    // The calendar, opened again, marks what was won and counts the crowns.
    UI::ShowMenu(UI::Menu::Main);
    s.PressNamed("DailyChallengeButton");
    ASSERT_TRUE(device.FramesUntil([] { return Daily::Instance->CrownsMonth() == 1; }));
    EXPECT_EQ(Daily::Instance->CrownsAllTime(), 1);
    EXPECT_EQ(Calendar::Instance->DayCell(7)->mode, Day::Mode::Crown);
    EXPECT_EQ(Calendar::Instance->DayCell(6)->mode, Day::Mode::Win);
    EXPECT_EQ(Calendar::Instance->DayCell(5)->mode, Day::Mode::Day);
    struct Solved {
        const char* cell;
        const char* shown;
    };
    for (const Solved& c : {Solved{"Day6", "Solved"}, Solved{"Day5", "Unsolved"},
                            Solved{"Day7", "Solved"}}) {
        s.PressNamed(c.cell);
        EXPECT_TRUE(device.FramesUntil(
            [&] { return Daily::Instance->isSolvedText->text == c.shown; }))
            << c.cell;
    }
    engine::Log::StopCapture();
}

// A first run whose registration is not answered yet: the win waits in the outbox for the
// player's identifier, across a restart, and is recorded only once the services took it all.
TEST(DailyOnline, AWinBeforeThePlayerIsNamedWaitsForTheIdentifierAndIsRecordedOnlyOnceItArrives) {
    LiveServices services;
    services.Stop();
    Device device(services);
    device.Open(false, true);
    ASSERT_FALSE(GameData::playerId.has_value());
    const DateTime today = NetworkTime::Today();
    const std::string day = Technical::ConvertDateTimeToDateString(today);
    GameData::Instance->DailyWon(40, 100, today);
    EXPECT_FALSE(device.session().WaitForDailyRecord(std::chrono::milliseconds(300)));
    GameData::Instance->DailyWon(40, 120, today);  // slower: the waiting result stands
    EXPECT_FALSE(device.session().WaitForDailyRecord(std::chrono::milliseconds(300)));
    std::vector<std::string> paths;
    for (const online::outbox::Entry& e : online::outbox::Stored(device.folder()))
        paths.push_back(e.path);
    const std::vector<std::string> waiting = {"daily/" + day + "/users/~player~",
                                              "users/~player~/daily/" + day,
                                              "users/~player~/crowns"};
    EXPECT_EQ(paths, waiting);
    device.Close();

    services.Start();
    device.Open(false, true);
    ASSERT_TRUE(device.FramesUntil([] { return dailyrecord::Acknowledged(); }));
    ASSERT_EQ(GameData::playerId, 0);
    const std::string token = device.Param(static_cast<int>(Files::Param::PlayerToken));
    const nlohmann::json stored = services.Read("daily/" + day + "/users/0", token);
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"isOnTime":true,"steps":40,"time":100})"));
    EXPECT_EQ(services.Read("users/0/daily/" + day, token), stored);
    EXPECT_EQ(services.Read("users/0/crowns", token), "1");
}

}  // namespace
