#pragma once
// The lock panel with its 24-hour countdown, shown while the player has not rated the game. The
// end of the lock is kept (as an OLE Automation date: days since 30 December 1899, local time)
// under "start_time", so it runs on across restarts; once it has passed, "24HourComplete" is 1.
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Text.h"

class UnlockTimer : public engine::ComponentOf<UnlockTimer> {
public:
    double timeStart = 0;  // the end of the lock; 0 when no lock runs
    engine::Ref<engine::GameObject> UnlockScreen;
    engine::Ref<engine::Text> timerText;
    double currentDateTime = 0;
    double differnce = 0;  // seconds left

    // The current local time as an OLE Automation date; tests replace it.
    static inline std::function<double()> now;
    static double LocalNow();

    void HideUnlockPanel();

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool started_ = false;
};
