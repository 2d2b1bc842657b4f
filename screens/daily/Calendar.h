#pragma once
// The daily challenge's month calendar: one cell per day in rows of weeks (Monday first), for
// this month (up to today) and the month before it, with the navigation between the two.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "screens/daily/Day.h"
#include "kit/DateTime.h"
#include "kit/SingletonGuard.h"

class Calendar : public engine::ComponentOf<Calendar>, public GuardedSingleton<Calendar> {
public:
    enum class Month {
        January = 1, February, March, April, May, June,
        July, August, September, October, November, December
    };
    static std::string MonthName(int month);

    // The most rows a month can need: a 31-day month that starts on a Sunday.
    static constexpr int kWeeks = 6;

    DateTime dateCurrent;
    engine::Ref<engine::GameObject> dayTemplate;
    engine::Ref<engine::Text> monthText;
    std::vector<engine::Ref<Day>> days;
    std::array<engine::Ref<engine::GameObject>, kWeeks> weeks{};
    bool isCurrentMonth = false;
    engine::Ref<engine::Button> nextButton, prevButton;
    int activeDays = 0;
    std::shared_ptr<const engine::Sprite> winImage, crownImage;
    // Round the chosen day's cell; hidden while no day of the shown month is chosen.
    engine::Ref<engine::GameObject> chosenFrame;
    // Canvas units from one cell's centre to the next, in a row and between rows.
    float cellStep = 140;

    void OpenMonth(DateTime month, bool isCurrentMonth);
    void OpenPrevMonth();
    void OpenNextMonth();
    // The cell of day d (1 first), or none.
    Day* DayCell(int d) const;
    // Puts the frame round day d's cell.
    void MarkChosen(int d);

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;

private:
    void ShowMonthOfDaily();
};
