#pragma once
// The menu scene's controller: the play control into the tournament, the shop panel where the
// player picks a card back and a table background, the rate panel and the outside links.
#include <string>
#include <vector>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "data/Addresses.h"

class Dev_SoundManager;

class MenuManager : public engine::ComponentOf<MenuManager> {
public:
    // Carries an animator with the triggers "Appear" and "Disappear".
    engine::Ref<engine::GameObject> ShopPanel;
    engine::Ref<engine::GameObject> RatePanel;
    engine::Ref<engine::GameObject> LoadingScreen;
    // Choice tiles in choice order (index = choice number); a tile's first child is its mark.
    std::vector<engine::Ref<engine::GameObject>> cardList, backGroundList;
    engine::Ref<engine::GameObject> highlightedCardImage, highlightedBgImage;
    std::string rateUsUrl = online::addresses::StorePage();
    engine::Ref<Dev_SoundManager> soundManager;

    struct SceneLevel {
        engine::Ref<MenuManager> ins;
    };
    static inline engine::Ref<MenuManager>& ins = engine::Lifetime::Scene().Get<SceneLevel>().ins;

    void StartGame();
    // The daily challenge: a match of no tournament, which deals the chosen day (Daily).
    void StartDaily();
    void OpenShop();
    void CloseShop();
    void SelectCardBG(int img);
    void SelectBG(int img);
    void setSelectedcCardBG(int img);
    void setSelectionBackground(int img);
    void OpenRateUsPanel();
    void RateButton();
    void CloseRateUsPanel();
    void OpenFacebook();
    void OpenMoreGames();
    void ContactSupport();
    void BtnClick();

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;

private:
    void Launch(bool practice);
    void FireShopTrigger(const char* trigger);
    void OpenAddress(const std::string& url);
    bool wasEnabled_ = false;
    bool launching_ = false;
};
