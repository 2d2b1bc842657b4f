#pragma once
// Owns the routines that must outlive whoever starts them: the two clocks, card glides and
// flips, and the lane countdown.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "kit/SingletonGuard.h"

class CardsStack;

class RoutinesManager : public engine::ComponentOf<RoutinesManager>,
                        public GuardedSingleton<RoutinesManager> {
public:
    engine::RoutineHandle gameTimer;
    engine::RoutineHandle timeAttackTimer;
    engine::RoutineHandle timerToRefreshFinalStackSeriesCounter;
    engine::Ref<CardsStack> stack;

protected:
    void Awake() override;
};
