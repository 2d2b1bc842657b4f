#pragma once
// The shop screen: one list at a time (table backgrounds or card backs) of the catalogue's
// items, a highlighted choice and a Done button that buys (with coins) and applies it. What the
// player owns is kept in the remote database under the player's identifier.
//
// Coins are taken and a purchase recorded only once the full-size picture is on the device
// and decodes; a purchase that cannot be downloaded costs nothing, and a refused one says why.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "data/ResourcesGame.h"
#include "data/Network.h"
#include "kit/SingletonGuard.h"

class ShopElement;

class Shop : public engine::ComponentOf<Shop>, public GuardedSingleton<Shop> {
public:
    using Type = ShopList;

    struct Purchases {
        std::vector<int32_t> backs;
        std::vector<int32_t> backgrounds;
    };
    // {"backs":[...],"backgrounds":[...]}
    static std::string ToJson(const Purchases& purchases);

    engine::Ref<engine::RectTransform> elementsParent;
    std::vector<engine::Ref<ShopElement>> elements;
    engine::Ref<engine::GameObject> elementShadowTemplate;
    engine::Ref<engine::GameObject> elementTemplate;
    engine::Ref<engine::Text> titleText;
    // The line that says why nothing is listed, when nothing is.
    engine::Ref<engine::Text> emptyText;
    // The two tabs; the one of the list shown is lit.
    engine::Ref<engine::Image> backgroundsTab, backsTab;
    Type type = Type::Backgrounds;
    bool isShopLoadedAndOpened = false;
    float elementsParentWidth = 0;
    Purchases purshases;
    engine::Ref<ShopElement> selectedElement;
    // Whether the remote list of each kind has been read in this scene. Buying writes the
    // whole record, so it waits until both are known: a record written before would lose what
    // the player already owns.
    bool backsKnown = false, backgroundsKnown = false;

    void SetShopType(int typeId);
    void DoneButton();
    void RefreshShop();
    void ClearShop();
    void AddElement(const ResourcesGame::MyResource& resource);
    void DoneChanges();

    // The purchases list of a kind.
    std::vector<int32_t>& ListOf(Type kind) {
        return kind == Type::Backs ? purshases.backs : purshases.backgrounds;
    }
    // The full-size picture of catalogue item `id` of a kind, or nullptr.
    static const ResourcesGame::MyResource* FullPicture(Type kind, int id);

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    // Why this purchase cannot be made now, or "" when it can.
    std::string WhyNotBuy(const ShopElement& element) const;
    void Refuse(const std::string& reason);
    // The player's purchases of one list as the database gave them, with the ones this device
    // has bought but not yet delivered.
    void TakePurchases(Type list, bool answered, const std::vector<int32_t>& owned,
                       const std::string& id);
    bool widthStored_ = false;
};
