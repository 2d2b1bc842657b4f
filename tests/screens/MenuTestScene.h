#pragma once
// The menu scene booted headless, with the local tournament and a stand-in game scene, for the
// menu's tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/widgets/Button.h"
#include "tournament/Tournament.h"
#include "screens/menus/MenuManager.h"
#include "tests/harness/Harness.h"

namespace menutest {

class MenuTestScene {
public:
    explicit MenuTestScene(harness::Options options = {}, bool withTournament = true);

    harness::Headless& h() { return h_; }
    MenuManager& menu() { return *MenuManager::ins; }
    platform::Tournament& tournament() { return *tournament_; }
    void Boot();
    // Taps the active object of that name through the real input path.
    void Tap(const std::string& name);
    int Clicks();
    const std::vector<std::string>& OpenedUrls() { return h_.backend().openedUrls(); }
    // Every control that is showing under `root`.
    static std::vector<engine::Button*> ShownButtons(const engine::GameObject& root);

private:
    harness::Headless h_;
    std::unique_ptr<platform::Tournament> tournament_;
};

}  // namespace menutest
