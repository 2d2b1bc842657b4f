#pragma once
// One item of the shop's list: its picture, its price tag (hidden once owned) and the button
// that chooses it.
#include <cstdint>
#include <vector>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/shop/Shop.h"

class ShopElement : public engine::ComponentOf<ShopElement> {
public:
    int id = 0;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> coinImage;
    engine::Ref<engine::Text> costText;
    // Shown in place of the price tag once the item is owned.
    engine::Ref<engine::GameObject> ownedMark;
    Shop::Type type = Shop::Type::Backgrounds;

    // The highlight shown behind the chosen item, or none.
    struct SceneLevel {
        engine::Ref<engine::GameObject> shopElementShadowCurrent;
    };
    static inline engine::Ref<engine::GameObject>& shopElementShadowCurrent =
        engine::Lifetime::Scene().Get<SceneLevel>().shopElementShadowCurrent;

    void ChooseElement();

    int32_t Cost() const { return _cost; }
    void SetCost(int32_t cost);
    // The purchases list of this item's kind; nullptr (with an error line) without a shop.
    std::vector<int32_t>* ParentList() const;
    bool IsPurchased() const;
    void SetIsPurchased(bool purchased);

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    engine::Routine DownloadFullPicture(ResourcesGame::MyResource resource);
    int32_t _cost = 0;
};
