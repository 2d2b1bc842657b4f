#include "screens/shop/ShopElement.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "kit/Popup.h"
#include "kit/Technical.h"

using engine::Log;

void ShopElement::SetCost(int32_t cost) {
    _cost = cost;
    if (costText) costText->text = std::to_string(cost);
}

std::vector<int32_t>* ShopElement::ParentList() const {
    if (type != Shop::Type::Backs && type != Shop::Type::Backgrounds) {
        Log::Error("Type is not specified");
        return nullptr;
    }
    return Shop::Instance ? &Shop::Instance->ListOf(type) : nullptr;
}

bool ShopElement::IsPurchased() const {
    const std::vector<int32_t>* list = ParentList();
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

void ShopElement::SetIsPurchased(bool purchased) {
    if (costText) costText->gameObject().SetActive(!purchased);
    if (coinImage) coinImage->SetActive(!purchased);
    if (ownedMark) ownedMark->SetActive(purchased);
}

void ShopElement::ChooseElement() {
    if (shopElementShadowCurrent) engine::GameObject::Destroy(shopElementShadowCurrent.get());
    shopElementShadowCurrent = nullptr;
    Shop* shop = Shop::Instance.get();
    const ResourcesGame::MyResource* picture = Shop::FullPicture(type, id);
    if (!shop || !picture) {
        Log::Error("ChooseElement: item " + std::to_string(id) + " is not in the catalogue");
        return;
    }
    // The reachability check is a network exchange: asked only when a download is needed.
    if (!picture->IsExistOnDevice() && !Network::IsInternetConnected()) {
        Popup::CreatePopup("Please, connect to the Internet...", "Ok", nullptr, "", nullptr, 0);
        return;
    }
    shop->selectedElement = this;
    if (!picture->IsExistOnDevice()) StartRoutine(DownloadFullPicture(*picture));

    if (!shop->elementShadowTemplate) return;
    engine::GameObject* parent = gameObject().parent();
    engine::GameObject* shadow = engine::GameObject::Instantiate(*shop->elementShadowTemplate, parent);
    shadow->SetActive(true);
    shadow->rectTransform().anchoredPosition =
        rectTransform().anchoredPosition + engine::Vector2{0, 37};
    shadow->SetAsFirstSibling();  // behind the items
    if (auto* glow = shadow->GetComponent<engine::Image>())
        Technical::ChangeColor(*glow, {1, 1, 1, 0}, {1, 1, 1, 1}, 0.5f, false, 0);
    shopElementShadowCurrent = shadow;
}

engine::Routine ShopElement::DownloadFullPicture(ResourcesGame::MyResource resource) {
    co_await FirebaseStorageScript::DownloadFile(resource);
}

bool ShopElement::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<ShopElement> operations[] = {
        {"ChooseElement", &ShopElement::ChooseElement},
    };
    return engine::CallNamed(*this, name, operations);
}

void ShopElement::RemapRefs(const engine::CloneMap& map) {
    map.Remap(image);
    map.Remap(coinImage);
    map.Remap(costText);
    map.Remap(ownedMark);
}
