#pragma once
// The menu scene's controller. For now: the play control, which starts a tournament match.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

class MenuManager : public engine::ComponentOf<MenuManager> {
public:
    engine::Ref<engine::GameObject> LoadingScreen;

    void StartGame();
    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override { map.Remap(LoadingScreen); }
};
