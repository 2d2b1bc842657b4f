#include "screens/daily/Calendar.h"
#include "screens/hud/UI.h"

#include <algorithm>

#include "engine/CloneMap.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "screens/daily/Daily.h"
#include "data/NetworkTime.h"

std::string Calendar::MonthName(int month) {
    static const char* const names[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

void Calendar::OpenMonth(DateTime month, bool isCurrent) {
    for (const engine::Ref<Day>& cell : days)
        if (cell) engine::GameObject::Destroy(&cell->gameObject());
    days.clear();
    if (chosenFrame) chosenFrame->SetActive(false);
    activeDays = 0;
    if (!dayTemplate) {
        engine::Log::Error("Calendar: no day template in the scene");
        return;
    }
    const DateTime today = NetworkTime::Today();
    const int count = DateTime::DaysInMonth(month.year, month.month);
    int row = 0;
    for (int d = 1; d <= count && row < kWeeks; ++d) {
        const DateTime date = DateTime::Date(month.year, month.month, d);
        engine::GameObject* cell = engine::GameObject::Instantiate(*dayTemplate, weeks[row].get());
        cell->SetActive(true);
        cell->SetName("Day" + std::to_string(d));
        // Monday in the first column, Sunday in the last.
        cell->rectTransform().anchoredPosition = {cellStep * (date.DayOfWeek() - 3), 0};
        Day* day = cell->GetComponent<Day>();
        if (!day) {
            engine::Log::Error("Calendar: the day template has no Day");
            return;
        }
        days.emplace_back(day);
        day->day = d;
        if (day->dayText) day->dayText->text = std::to_string(d);
        day->SetMode(Day::Mode::Day);
        if (auto* button = cell->GetComponent<engine::Button>()) {
            button->onClick += [d] {
                if (Daily::Instance) Daily::Instance->ChooseDay(d);
            };
            const bool later = isCurrent && d > today.day;
            button->SetInteractable(!later);
            if (!later) ++activeDays;
        }
        if (date.DayOfWeek() == 6) ++row;
    }
    dateCurrent = month;
    isCurrentMonth = isCurrent;
    // With its year: the month before January is last year's December.
    if (monthText) monthText->text = MonthName(month.month) + " " + std::to_string(month.year);
    // Only this month and the one before it can be reached.
    if (nextButton) nextButton->SetInteractable(!isCurrent);
    if (prevButton) prevButton->SetInteractable(isCurrent);
}

void Calendar::OpenPrevMonth() {
    if (!isCurrentMonth) return;  // already a month back
    dateCurrent = dateCurrent.AddMonths(-1);
    OpenMonth(dateCurrent, false);
    ShowMonthOfDaily();
}

void Calendar::OpenNextMonth() {
    if (isCurrentMonth) return;  // no future month
    dateCurrent = dateCurrent.AddMonths(1);
    OpenMonth(dateCurrent, true);
    ShowMonthOfDaily();
}

void Calendar::ShowMonthOfDaily() {
    // The chosen day moves into the month now shown, so that the date on screen is the one
    // PLAY deals; and the month's marks are read for it.
    Daily* daily = Daily::Instance.get();
    if (!daily || activeDays < 1) return;
    daily->ChooseDay(std::clamp(daily->selectedDay, 1, activeDays));
    daily->RefreshDaily();
}

Day* Calendar::DayCell(int d) const {
    if (d < 1 || d > static_cast<int>(days.size())) return nullptr;
    return days[static_cast<size_t>(d - 1)].get();
}

void Calendar::MarkChosen(int d) {
    if (!chosenFrame) return;
    Day* cell = DayCell(d);
    engine::GameObject* week = cell ? cell->gameObject().parent() : nullptr;
    chosenFrame->SetActive(week != nullptr);
    if (!week) return;
    // The rows and the frame share the screen's coordinates; a cell sits in its row.
    chosenFrame->rectTransform().anchoredPosition = {
        week->rectTransform().anchoredPosition.x +
            cell->gameObject().rectTransform().anchoredPosition.x,
        week->rectTransform().anchoredPosition.y};
}

void Calendar::RemapRefs(const engine::CloneMap& map) {
    map.Remap(chosenFrame);
    map.Remap(dayTemplate);
    map.Remap(monthText);
    for (auto& d : days) map.Remap(d);
    for (auto& w : weeks) map.Remap(w);
    map.Remap(nextButton);
    map.Remap(prevButton);
}

void Calendar::Awake() {
    if (!ClaimInstance(this)) return;
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu != UI::Menu::DailyChallenge) return;
        const DateTime today = NetworkTime::Today();
        if (!isCurrentMonth) OpenMonth(today, true);
        // Every opening, not only the first: a day won since shows its mark.
        if (Daily::Instance) {
            Daily::Instance->RefreshDaily();
            Daily::Instance->ChooseDay(today.day);
        }
    });
}
