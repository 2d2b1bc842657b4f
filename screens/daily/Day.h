#pragma once
// One cell of the daily challenge's calendar: the day's number, or the mark of a won day (a
// tick) or of a day won on its own date (a crown).
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

class Day : public engine::ComponentOf<Day> {
public:
    enum class Mode { Day = 0, Win = 1, Crown = 2 };

    engine::Ref<engine::Text> dayText;
    engine::Ref<engine::Image> dayImage;
    int day = 0;
    Mode mode = Mode::Day;

    // Day shows the number; Win and Crown show the calendar's mark instead.
    void SetMode(Mode mode);

    void RemapRefs(const engine::CloneMap& map) override;
};
