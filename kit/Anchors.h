#pragma once
// Scene anchors with no behaviour of their own: the game scene's menu and coins panels, and two
// markers the scenes carry.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "kit/SingletonGuard.h"

class MainMenu : public engine::ComponentOf<MainMenu>, public GuardedSingleton<MainMenu> {
public:
    engine::Ref<engine::GameObject> resumeControl, playAgainControl;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override { ClaimInstance(this); }
};

class CoinsMenu : public engine::ComponentOf<CoinsMenu>, public GuardedSingleton<CoinsMenu> {
protected:
    void Awake() override { ClaimInstance(this); }
};

class Dev_MenuUIManager : public engine::ComponentOf<Dev_MenuUIManager> {};
class Main : public engine::ComponentOf<Main> {};
