#pragma once
// The daily challenge: one match a calendar day, this month's and last month's, dealt from the
// date alone, so every player gets the same deal for the same day. The screen's controller:
// the chosen day, its solved mark, the crown counts, the start of the deal; and, while a daily
// match is on the table, its clock (counting up: a daily match has no time limit) and the
// record of its win.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Lifetime.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/widgets/Text.h"
#include "kit/DateTime.h"
#include "kit/SingletonGuard.h"

class Daily : public engine::ComponentOf<Daily>, public GuardedSingleton<Daily> {
public:
    int selectedDay = 0;
    engine::Ref<engine::Text> dateText, isSolvedText, crownsAllTimeText, crownsMonthText;

    int CrownsAllTime() const { return _crownsAllTime; }
    void SetCrownsAllTime(int value);
    int CrownsMonth() const { return _crownsMonth; }
    void SetCrownsMonth(int value);

    // Chooses a day of the shown month and asks whether it is solved.
    void ChooseDay(int day);
    // Deals the chosen day's match. Away from the table (the home screen) the day is kept in
    // `dayDue` and `playWanted` asks for a match of its own, which deals it once it begins.
    void StartDailyGame();
    struct RunLevel {
        std::optional<DateTime> dayDue;
    };
    static inline std::optional<DateTime>& dayDue =
        engine::Lifetime::Installation().Get<RunLevel>().dayDue;
    static inline engine::Signal<> playWanted;
    // Deals the daily match of `date` (the calendar follows), as a day cell's play does.
    void PlayDaily(DateTime date);
    // Marks the shown month's cells from the player's results and counts the crowns.
    void RefreshDaily();

    // 31 x month + 12 x year + day: 24388 for 7 March 2024.
    static int DailySeed(const DateTime& date);
    // The daily match on the table was won: its result goes to the services.
    void DailyGameWon();
    // The day of the daily match on the table, if one is.
    const std::optional<DateTime>& dailyMatchDate() const { return dailyMatchDate_; }

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Routine ReadSolved(DateTime date);
    engine::Routine RefreshDailyServer();
    engine::Routine CrownRoutine();

    int _crownsAllTime = 0;
    int _crownsMonth = 0;
    // Kept apart from the calendar, which the player may turn to another month meanwhile.
    std::optional<DateTime> dailyMatchDate_;
};
