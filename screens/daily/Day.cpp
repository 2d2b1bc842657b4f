#include "screens/daily/Day.h"

#include "engine/CloneMap.h"
#include "screens/daily/Calendar.h"

void Day::SetMode(Mode value) {
    mode = value;
    const bool marked = value != Mode::Day;
    if (dayText) dayText->gameObject().SetActive(!marked);
    if (!dayImage) return;
    dayImage->gameObject().SetActive(marked);
    if (Calendar* calendar = Calendar::Instance.get())
        dayImage->sprite = value == Mode::Crown ? calendar->crownImage : calendar->winImage;
}

void Day::RemapRefs(const engine::CloneMap& map) {
    map.Remap(dayText);
    map.Remap(dayImage);
}
