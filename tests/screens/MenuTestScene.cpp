#include "tests/screens/MenuTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "data/PreferenceKeys.h"
#include "engine/Preferences.h"
#include "scenes/MenuScene.h"

namespace menutest {

MenuTestScene::MenuTestScene(harness::Options options, bool withTournament) : h_(options) {
    h_.AddScene("0_MainMenu", scenes::BuildMenuScene);
    h_.AddScene("0_Main Developer",
                [](engine::Scene&) { engine::GameObject::Create("GameStandIn"); });
    if (withTournament) tournament_ = std::make_unique<platform::Tournament>(h_.dataFolder());
    // A player asked for their name before: PLAY goes to the tournament at once.
    engine::Preferences::SetInt(PrefKeys::NameAsked, 1);
}

void MenuTestScene::Boot() {
    h_.Boot("0_MainMenu");
}

void MenuTestScene::Tap(const std::string& name) {
    engine::GameObject* target = engine::GameObject::Find(name);
    ASSERT_NE(target, nullptr) << name << " is not showing";
    h_.TapOn(*target);
}

int MenuTestScene::Clicks() {
    const auto& played = h_.backend().headlessAudio().played();
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [](const auto& p) { return p.clip == "click"; }));
}

std::vector<engine::Button*> MenuTestScene::ShownButtons(const engine::GameObject& root) {
    std::vector<engine::Button*> buttons;
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
        if (!o.activeSelf()) return;
        if (auto* b = o.GetComponent<engine::Button>()) buttons.push_back(b);
        for (const auto& child : o.children()) walk(*child);
    };
    walk(root);
    return buttons;
}

}  // namespace menutest
