#include "kit/Templates.h"

#include "engine/Log.h"

engine::GameObject* Templates::CopyAboveScreens(const engine::Ref<engine::GameObject>& original) {
    if (!original) {
        engine::Log::Error("A popup template is missing from the scene");
        return nullptr;
    }
    engine::GameObject* parent = screens.get();
    engine::GameObject* copy = engine::GameObject::Instantiate(*original, parent);
    // Templates rest inactive; the copy wakes (and runs its guards) here.
    copy->SetActive(true);
    return copy;
}

void Templates::RemapRefs(const engine::CloneMap& map) {
    map.Remap(networkPopUpTemplate);
    map.Remap(popupTemplate);
    map.Remap(videoCamera);
}
