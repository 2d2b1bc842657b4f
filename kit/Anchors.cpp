#include "kit/Anchors.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/widgets/Text.h"
#include "kit/Dev_GameManager.h"
#include "kit/Dev_ScoreTextManager.h"

void MainMenu::RemapRefs(const engine::CloneMap& map) {
    map.Remap(resumeControl);
    map.Remap(playAgainControl);
}

void Dev_ScoreTextManager::OnEnable() {
    auto* text = gameObject().GetComponent<engine::Text>();
    auto* dev = engine::Engine::Current().FindObjectOfType<Dev_GameManager>();
    if (text && dev) {
        engine::Color c = dev->scoreTextColor;
        c.a = 1;
        text->color = c;
    }
    engine::Log::Info("<color=green>Resetting alpha value</color>");
}
