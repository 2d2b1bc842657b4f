#include "screens/menus/MenuManager.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Animator.h"
#include "assets/Theme.h"
#include "match/GameController.h"
#include "data/PreferenceKeys.h"
#include "platform/TournamentPlatform.h"
#include "sound/Dev_SoundManager.h"

namespace {

using TileList = std::vector<engine::Ref<engine::GameObject>>;

// Only the chosen tile shows its mark; the frame sits on top of it, centred.
void MoveHighlight(const TileList& tiles, engine::GameObject* frame, int img,
                   const std::string& label) {
    engine::Log::Info(label + std::to_string(img));
    if (img < 0 || static_cast<size_t>(img) >= tiles.size() || !tiles[static_cast<size_t>(img)]) {
        engine::Log::Error("No choice tile " + std::to_string(img) + " to highlight");
        return;
    }
    for (const auto& tile : tiles)
        if (tile && tile->childCount() > 0) tile->GetChild(0)->SetActive(false);
    engine::GameObject* chosen = tiles[static_cast<size_t>(img)].get();
    if (frame) {
        frame->SetParent(chosen, false);
        frame->rectTransform().anchoredPosition = {0, 0};
        frame->rectTransform().localScale = {1, 1, 1};
    }
    if (chosen->childCount() > 0) chosen->GetChild(0)->SetActive(true);
}

// A choice is kept only once rating is settled, which the start-up always makes so.
bool StoreChoice(std::string_view key, int img) {
    if (engine::Preferences::GetInt(PrefKeys::RateUs) != 1) return false;
    engine::Preferences::SetInt(key, img);
    engine::Log::Info(std::string(key) + " = " + std::to_string(engine::Preferences::GetInt(key)));
    return true;
}

}  // namespace

void MenuManager::OnEnable() {
    if (wasEnabled_) return;
    wasEnabled_ = true;
    soundManager = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>();
    if (LoadingScreen) LoadingScreen->SetActive(false);
    ins = this;
    if (engine::Preferences::GetInt(PrefKeys::AnyName) == 0) {
        engine::Preferences::SetInt(PrefKeys::AnyName, 1);
        engine::Preferences::SetInt(PrefKeys::RateUs, 0);
    }
    engine::Log::Info("No need to rate");
    engine::Preferences::SetInt(PrefKeys::RateUs, 1);
}

void MenuManager::BtnClick() {
    if (soundManager) soundManager->ButtonClickSound();
}

void MenuManager::StartGame() { Launch(false); }

void MenuManager::StartDaily() { Launch(true); }

void MenuManager::Launch(bool practice) {
    BtnClick();
    // The loading cover takes the presses from here on; this guards a press in the same frame.
    if (launching_) return;
    if (LoadingScreen) LoadingScreen->SetActive(true);
    engine::Log::Info(practice ? "Starting the daily challenge, in no tournament"
                               : "Starting a tournament match");
    if (!platform::TournamentPlatform::HasCurrent()) {
        engine::Log::Error("No tournament to start a match in");
        if (LoadingScreen) LoadingScreen->SetActive(false);
        return;
    }
    launching_ = true;
    // Painted under the platform's cover, so the table's first frames find their art.
    theme::PaintTableArtAhead();
    platform::TournamentPlatform& platform = platform::TournamentPlatform::Current();
    if (practice) {
        platform.LaunchPractice(std::make_shared<GameController>());
    } else {
        platform.Launch(std::make_shared<GameController>());
    }
}

void MenuManager::FireShopTrigger(const char* trigger) {
    if (!ShopPanel) return;
    if (auto* animator = ShopPanel->GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}

void MenuManager::OpenShop() {
    if (ShopPanel) ShopPanel->SetActive(true);
    FireShopTrigger("Appear");
    BtnClick();
}

void MenuManager::CloseShop() {
    FireShopTrigger("Disappear");
    BtnClick();
}

void MenuManager::SelectCardBG(int img) {
    if (StoreChoice(PrefKeys::CardBG, img)) FireShopTrigger("Disappear");
    BtnClick();
}

void MenuManager::SelectBG(int img) {
    if (StoreChoice(PrefKeys::WallBG, img)) FireShopTrigger("Disappear");
    setSelectionBackground(img);
    BtnClick();
}

void MenuManager::setSelectedcCardBG(int img) {
    MoveHighlight(cardList, highlightedCardImage.get(), img, "card id ");
}

void MenuManager::setSelectionBackground(int img) {
    MoveHighlight(backGroundList, highlightedBgImage.get(), img, "background id ");
}

void MenuManager::OpenRateUsPanel() {
    if (RatePanel) RatePanel->SetActive(true);
    BtnClick();
}

void MenuManager::RateButton() {
    if (RatePanel) RatePanel->SetActive(false);
    OpenAddress(rateUsUrl);
    engine::Preferences::SetInt(PrefKeys::RateUs, 1);
    BtnClick();
}

void MenuManager::CloseRateUsPanel() {
    if (RatePanel) RatePanel->SetActive(false);
    BtnClick();
}

void MenuManager::OpenFacebook() {
    OpenAddress(online::addresses::SocialPage());
    BtnClick();
}

void MenuManager::OpenMoreGames() {
    OpenAddress(online::addresses::HomePage());
    BtnClick();
}

void MenuManager::ContactSupport() {
    OpenAddress(online::addresses::SupportMailLink("Cardivo"));
    BtnClick();
}

void MenuManager::OpenAddress(const std::string& url) {
    if (!engine::Engine::Current().backend().OpenURL(url))
        engine::Log::Warning("Could not open " + url);
}

bool MenuManager::CallOperation(std::string_view name, const engine::EventArg& arg) {
    static const engine::NamedOperation<MenuManager> operations[] = {
        {"StartGame", &MenuManager::StartGame},
        {"StartDaily", &MenuManager::StartDaily},
        {"OpenShop", &MenuManager::OpenShop},
        {"CloseShop", &MenuManager::CloseShop},
        {"OpenRateUsPanel", &MenuManager::OpenRateUsPanel},
        {"RateButton", &MenuManager::RateButton},
        {"CloseRateUsPanel", &MenuManager::CloseRateUsPanel},
        {"OpenFacebook", &MenuManager::OpenFacebook},
        {"OpenMoreGames", &MenuManager::OpenMoreGames},
        {"ContactSupport", &MenuManager::ContactSupport},
        {"BtnClick", &MenuManager::BtnClick},
    };
    using Choice = void (MenuManager::*)(int);
    static const std::pair<std::string_view, Choice> choices[] = {
        {"SelectCardBG", &MenuManager::SelectCardBG},
        {"SelectBG", &MenuManager::SelectBG},
        {"setSelectedcCardBG", &MenuManager::setSelectedcCardBG},
        {"setSelectionBackground", &MenuManager::setSelectionBackground},
    };
    for (const auto& [choiceName, choice] : choices) {
        if (choiceName != name) continue;
        (this->*choice)(arg.intParameter);
        return true;
    }
    return engine::CallNamed(*this, name, operations);
}

void MenuManager::RemapRefs(const engine::CloneMap& map) {
    map.Remap(ShopPanel);
    map.Remap(RatePanel);
    map.Remap(LoadingScreen);
    for (auto& tile : cardList) map.Remap(tile);
    for (auto& tile : backGroundList) map.Remap(tile);
    map.Remap(highlightedCardImage);
    map.Remap(highlightedBgImage);
    map.Remap(soundManager);
}
