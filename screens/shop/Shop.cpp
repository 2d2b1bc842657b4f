#include "screens/shop/Shop.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/widgets/Button.h"
#include "match/Game.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "data/Outbox.h"
#include "screens/shop/ShopElement.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "kit/Constants.h"
#include "kit/NetworkPopUp.h"
#include "kit/Popup.h"
#include "screens/hud/UI.h"
#include "table/Card.h"

using engine::Log;

namespace {

// The newest purchases record this device has written but the database may not have yet.
std::optional<Shop::Purchases> PendingPurchases(const std::string& id) {
    if (!engine::Engine::HasCurrent()) return std::nullopt;
    std::optional<Shop::Purchases> pending;
    for (const online::outbox::Entry& entry :
         online::outbox::Stored(engine::Engine::Current().dataFolder())) {
        if (entry.method != "PUT" || entry.path != "users/" + id + "/purchases") continue;
        nlohmann::json body = nlohmann::json::parse(entry.body, nullptr, false);
        online::database::IntList backs, backgrounds;
        if (!body.is_object() || !body.contains("backs") || !body.contains("backgrounds") ||
            !online::database::Convert(body["backs"], backs) ||
            !online::database::Convert(body["backgrounds"], backgrounds))
            continue;
        pending = Shop::Purchases{backs, backgrounds};
    }
    return pending;
}

void AddOnce(std::vector<int32_t>& list, int32_t n) {
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}


constexpr int kPerRow = 5;

std::string ListText(const std::vector<int32_t>& list) {
    std::string text;
    for (const int32_t n : list) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

}  // namespace

std::string Shop::ToJson(const Purchases& purchases) {
    nlohmann::json json;
    json["backs"] = purchases.backs;
    json["backgrounds"] = purchases.backgrounds;
    return json.dump();
}

const ResourcesGame::MyResource* Shop::FullPicture(Type kind, int id) {
    return ResourcesGame::Find(
        kind == Type::Backs ? ResourcesGame::Type::Back : ResourcesGame::Type::Background, id);
}

void Shop::OnEnable() {
    if (!widthStored_ && elementsParent) {
        elementsParentWidth = elementsParent->size().x;
        widthStored_ = true;
    }
}

void Shop::SetShopType(int typeId) {
    if (typeId != static_cast<int>(Type::Backgrounds) && typeId != static_cast<int>(Type::Backs)) {
        Log::Error("SetShopType: there is no list " + std::to_string(typeId));
        return;
    }
    if (typeId == static_cast<int>(type)) return;
    type = static_cast<Type>(typeId);
    isShopLoadedAndOpened = false;
}

void Shop::RefreshShop() {
    if (isShopLoadedAndOpened) return;
    ClearShop();
    const bool backsList = type == Type::Backs;
    const std::optional<ResourcesGame::MyResource>& data =
        backsList ? ResourcesGame::backsData : ResourcesGame::backgroundsData;
    const std::deque<ResourcesGame::MyResource>& items =
        backsList ? ResourcesGame::backs : ResourcesGame::backgroundsMiniatures;
    if (titleText) titleText->text = backsList ? "Cards' Backgrounds" : "Backgrounds";
    constexpr engine::Color lit{0.16f, 0.5f, 0.9f, 1}, unlit{0.1f, 0.13f, 0.2f, 0.97f};
    if (backsTab) backsTab->color = backsList ? lit : unlit;
    if (backgroundsTab) backgroundsTab->color = backsList ? unlit : lit;
    std::optional<std::vector<int32_t>> prices;
    if (data) {
        Log::Info(data->PathLocal());
        prices = ResourcesGame::ReadPrices(*data);
    }
    const size_t count = prices ? std::min(prices->size(), items.size()) : 0;
    for (size_t k = 0; k < count; ++k) AddElement(items[k]);
    if (emptyText) {
        emptyText->gameObject().SetActive(count == 0);
        emptyText->text = "The shop's pictures come from our server.\nConnect to the Internet "
                          "and open the shop again.";
    }
    // A list built before the catalogue has arrived is built again on the next opening.
    isShopLoadedAndOpened = ResourcesGame::catalogue == ResourcesGame::Catalogue::Loaded;
}

void Shop::ClearShop() {
    for (const engine::Ref<ShopElement>& element : elements)
        if (element) engine::GameObject::Destroy(&element->gameObject());
    elements.clear();
    if (ShopElement::shopElementShadowCurrent)
        engine::GameObject::Destroy(ShopElement::shopElementShadowCurrent.get());
    ShopElement::shopElementShadowCurrent = nullptr;
    selectedElement = nullptr;
}

void Shop::AddElement(const ResourcesGame::MyResource& resource) {
    if (!elementTemplate || !elementsParent) {
        Log::Error("AddElement: the shop lacks its item template or its list");
        return;
    }
    const int n = static_cast<int>(elements.size());
    Log::Info(resource.fileName);
    engine::GameObject* object =
        engine::GameObject::Instantiate(*elementTemplate, &elementsParent->gameObject());
    object->SetActive(true);
    object->rectTransform().anchoredPosition = {
        elementsParentWidth * (static_cast<float>(n % kPerRow) + 0.5f) / kPerRow,
        -(Constants::SHOP_SPACING * static_cast<float>(n / kPerRow))};
    elementsParent->sizeDelta.y =
        static_cast<float>(n / kPerRow) * Constants::SHOP_SPACING + Constants::SHOP_SPACING;
    auto* element = object->GetComponent<ShopElement>();
    if (!element) {
        Log::Error("AddElement: the item template has no ShopElement");
        engine::GameObject::Destroy(object);
        return;
    }
    if (element->image) {
        if (std::shared_ptr<const engine::Texture> picture = ResourcesGame::LoadPicture(resource)) {
            element->image->sprite = engine::Sprite::FromTexture(picture);
            element->image->preserveAspect = true;
            element->image->color = engine::Color::White();
        } else {
            // Not on the device (yet): a plain tile stands for it.
            element->image->sprite = nullptr;
            element->image->color = {1, 1, 1, 0.15f};
        }
    }
    if (auto* button = object->GetComponent<engine::Button>()) {
        // The copy's button still calls the template's item.
        button->onClick.Clear();
        button->onClick += [chosen = engine::Ref<ShopElement>(element)] {
            if (chosen) chosen->ChooseElement();
        };
    }
    element->SetCost(resource.cost);
    element->id = n;
    element->type = type;
    std::vector<int32_t>& owned = ListOf(type);
    element->SetIsPurchased(std::find(owned.begin(), owned.end(), n) != owned.end());
    elements.push_back(element);
}

std::string Shop::WhyNotBuy(const ShopElement& element) const {
    const int balance = GameData::Coins();
    if (balance < element.Cost())
        return "Not enough coins: this costs " + std::to_string(element.Cost()) + ", you have " +
               std::to_string(balance) + ".";
    const ResourcesGame::MyResource* picture = FullPicture(element.type, element.id);
    if (!picture || !picture->IsExistOnDevice() || !ResourcesGame::LoadPicture(*picture))
        return "The picture could not be downloaded.\nNothing was charged.";
    if (!GameData::playerId || !backsKnown || !backgroundsKnown)
        return "Your purchases cannot be read from our server yet.\nNothing was charged.";
    return "";
}

void Shop::Refuse(const std::string& reason) {
    Log::Warning("Shop: " + reason);
    Popup::CreatePopup(reason, "Ok", nullptr, "", nullptr, 0);
}

void Shop::DoneButton() {
    Log::Info("ChooseElement");
    ShopElement* element = selectedElement.get();
    if (!element) {
        UI::ShowMenu(UI::Menu::Game);
        return;
    }
    if (ShopElement::shopElementShadowCurrent)
        engine::GameObject::Destroy(ShopElement::shopElementShadowCurrent.get());
    ShopElement::shopElementShadowCurrent = nullptr;
    if (element->IsPurchased() || GameData::Coins() >= element->Cost()) {
        if (FirebaseStorageScript::filesDownloading > 0) {
            engine::Ref<Shop> self(this);
            NetworkPopUp::CreatePopUpDownloading(
                "Downloading Image in the High Resolution...",
                [] { return FirebaseStorageScript::filesDownloading == 0; },
                [self] {
                    if (self) self->DoneChanges();
                });
            return;
        }
        DoneChanges();
    } else {
        Refuse(WhyNotBuy(*element));
    }
    selectedElement = nullptr;
}

void Shop::DoneChanges() {
    ShopElement* element = selectedElement.get();
    if (!element) return;
    const bool owned = element->IsPurchased();
    Log::Info("Element " + std::to_string(element->id) + (owned ? " is owned" : " is not owned"));
    if (!owned) {
        if (std::string why = WhyNotBuy(*element); !why.empty()) {
            Refuse(why);
            selectedElement = nullptr;
            return;
        }
        std::vector<int32_t>& list = ListOf(element->type);
        list.push_back(element->id);
        FirebaseDatabaseScript::WriteValue(FirebaseDatabaseScript::WriteRequest<std::string>(
            "/users/" + FirebaseDatabaseScript::PlayerIdText() + "/purchases",
            ToJson(purshases), true));
        GameData::AddCoins(-element->Cost());
        Log::Info("Purchases: " + ListText(list) + " (" + std::to_string(list.size()) + ")");
        element->SetIsPurchased(true);
    }
    const ResourcesGame::MyResource* picture = FullPicture(element->type, element->id);
    if (!picture || !picture->IsExistOnDevice()) {
        // Owned, but its picture never arrived: the table stays as it is.
        Refuse("The picture could not be downloaded.\nTry again when you are online.");
        selectedElement = nullptr;
        return;
    }
    if (element->type == Type::Backs) {
        Card::SetCardsBack(element->id);
        Files::SaveParam(Files::Param::BackId, element->id);
    } else {
        Game::SetBackground(element->id);
        Files::SaveParam(Files::Param::BackgroundId, element->id);
    }
    selectedElement = nullptr;
    UI::ShowMenu(UI::Menu::Game);
}

bool Shop::CallOperation(std::string_view name, const engine::EventArg& arg) {
    if (name == "SetShopType") {
        SetShopType(arg.intParameter);
        return true;
    }
    static const engine::NamedOperation<Shop> operations[] = {
        {"DoneButton", &Shop::DoneButton},
        {"RefreshShop", &Shop::RefreshShop},
        {"ClearShop", &Shop::ClearShop},
    };
    return engine::CallNamed(*this, name, operations);
}

void Shop::RemapRefs(const engine::CloneMap& map) {
    map.Remap(elementsParent);
    map.Remap(elementShadowTemplate);
    map.Remap(elementTemplate);
    map.Remap(titleText);
    map.Remap(emptyText);
    map.Remap(backgroundsTab);
    map.Remap(backsTab);
}

void Shop::Awake() {
    if (!ClaimInstance(this)) return;
    Network::purchasesRead.Connect(*this, [this](ShopList list, bool answered,
                                                 const std::vector<int32_t>& owned,
                                                 const std::string& id) {
        TakePurchases(list, answered, owned, id);
    });
    ResourcesGame::askPurchased.Connect(
        *this, [this](ResourcesGame::Type kind, std::optional<std::vector<int32_t>>& owned) {
            owned = kind == ResourcesGame::Type::Back ? purshases.backs : purshases.backgrounds;
        });
    UI::menuOpened.Connect(*this, [this](UI::Menu menu) {
        if (menu == UI::Menu::Shop) RefreshShop();
    });
}

void Shop::TakePurchases(Type list, bool answered, const std::vector<int32_t>& owned,
                         const std::string& id) {
    const bool backs = list == Type::Backs;
    if (!answered) {
        Log::Warning(std::string("The purchased ") + (backs ? "card backs" : "backgrounds") +
                     " could not be read");
        return;
    }
    std::vector<int32_t>& mine = ListOf(list);
    for (const int32_t n : owned) AddOnce(mine, n);
    if (std::optional<Purchases> pending = PendingPurchases(id))
        for (const int32_t n : backs ? pending->backs : pending->backgrounds) AddOnce(mine, n);
    (backs ? backsKnown : backgroundsKnown) = true;
    // Owned items lose their price tags in a list built before the purchases arrived.
    isShopLoadedAndOpened = false;
    if (UI::menuCurrent == UI::Menu::Shop) RefreshShop();
    ResourcesGame::Initialize(backs ? ResourcesGame::Type::Back : ResourcesGame::Type::Background);
}
