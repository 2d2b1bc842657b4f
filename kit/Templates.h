#pragma once
// The scene's store of templates: inactive objects that are copied when a popup is needed.
#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "kit/SingletonGuard.h"

class Templates : public engine::ComponentOf<Templates>, public GuardedSingleton<Templates> {
public:
    engine::Ref<engine::GameObject> networkPopUpTemplate;
    // Root with a Popup; child "PopupBackground" with "Text", "LeftButton" and "RightButton".
    engine::Ref<engine::GameObject> popupTemplate;
    // A full-screen video player with its audio source: the tutorial video.
    engine::Ref<engine::GameObject> videoCamera;

    // The object that holds the screens (the UI's, which gives it as it wakes).
    struct SceneLevel {
        engine::Ref<engine::GameObject> screens;
    };
    static inline engine::Ref<engine::GameObject>& screens = engine::Lifetime::Scene().Get<SceneLevel>().screens;
    // An active copy of `original` as the last child of the screens' object, so it is drawn
    // above every screen. Nullptr when the template is missing.
    static engine::GameObject* CopyAboveScreens(const engine::Ref<engine::GameObject>& original);

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override { ClaimInstance(this); }
};
