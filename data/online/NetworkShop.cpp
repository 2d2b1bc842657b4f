// The shop's side of Network: the catalogue load and the player's purchases.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "data/online/Addresses.h"
#include "data/online/FirebaseDatabaseScript.h"
#include "data/online/FirebaseStorageScript.h"
#include "data/online/Network.h"
#include "data/online/Outbox.h"
#include "data/online/ResourcesGame.h"
#include "screens/shop/Shop.h"
#include "data/GameData.h"
#include "screens/hud/UI.h"

using engine::Log;
using Type = ResourcesGame::Type;

namespace {

// A catalogue load that is stopped before its end (its scene went) leaves the catalogue to be
// loaded again by the next scene's Network.
struct LoadInProgress {
    bool ended = false;
    LoadInProgress() { ResourcesGame::catalogue = ResourcesGame::Catalogue::Loading; }
    ~LoadInProgress() {
        ResourcesGame::catalogue =
            ended ? ResourcesGame::Catalogue::Loaded : ResourcesGame::Catalogue::NotLoaded;
    }
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;
};

void DownloadOnNetwork(const ResourcesGame::MyResource& resource) {
    if (Network::Instance) Network::Instance->StartRoutine(FirebaseStorageScript::DownloadFile(resource));
}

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

}  // namespace

void Network::OnEnable() {
    if (ResourcesGame::catalogue == ResourcesGame::Catalogue::NotLoaded)
        StartRoutine(DownloadMiniatures());
    DownloadData();
}

engine::Routine Network::DownloadMiniatures() {
    LoadInProgress loading;
    ResourcesGame::backsData.emplace(Type::Data, "Backs", ResourcesGame::kDataFolder);
    ResourcesGame::backgroundsData.emplace(Type::Data, "Backgrounds", ResourcesGame::kDataFolder);
    // Offline, the lists on the device are all there is (and a run stays the same frame for
    // frame, with no download to wait on).
    const bool withServices = !online::addresses::NoServices();
    if (withServices) {
        co_await FirebaseStorageScript::DownloadFile(*ResourcesGame::backgroundsData);
        co_await FirebaseStorageScript::DownloadFile(*ResourcesGame::backsData);
    }

    if (auto prices = ResourcesGame::ReadPrices(*ResourcesGame::backgroundsData)) {
        Log::Info("Backgrounds: " + std::to_string(prices->size()));
        for (size_t k = 0; k < prices->size(); ++k) {
            const std::string name = ResourcesGame::BackgroundFileName(static_cast<int>(k));
            ResourcesGame::Register(Type::Background, name, ResourcesGame::kBackgroundsFolder,
                                    (*prices)[k]);
            const ResourcesGame::MyResource& miniature = ResourcesGame::Register(
                Type::BackgroundMiniature, name, ResourcesGame::kMiniaturesFolder, (*prices)[k]);
            if (withServices && !miniature.IsExistOnDevice()) DownloadOnNetwork(miniature);
        }
    }
    if (auto prices = ResourcesGame::ReadPrices(*ResourcesGame::backsData)) {
        Log::Info("Backs: " + std::to_string(prices->size()));
        for (size_t k = 0; k < prices->size(); ++k) {
            const ResourcesGame::MyResource& back =
                ResourcesGame::Register(Type::Back, ResourcesGame::BackFileName(static_cast<int>(k)),
                                        ResourcesGame::kBacksFolder, (*prices)[k]);
            if (withServices && !back.IsExistOnDevice()) DownloadOnNetwork(back);
        }
    }
    loading.ended = true;
}

void Network::DownloadData() {
    StartRoutine(DownloadPurchasesData(Shop::Type::Backs));
    StartRoutine(DownloadPurchasesData(Shop::Type::Backgrounds));
}

engine::Routine Network::DownloadPurchasesData(Shop::Type type) {
    // An offline game has no player to read purchases for (and no shop to buy in).
    if (online::addresses::NoServices()) co_return;
    co_await engine::WaitUntil([] {
        return ResourcesGame::catalogue == ResourcesGame::Catalogue::Loaded &&
               GameData::playerId.has_value();
    });
    const std::string id = FirebaseDatabaseScript::PlayerIdText();
    const bool backs = type == Shop::Type::Backs;
    FirebaseDatabaseScript::ReadRequest<online::database::IntList> request(
        "users/" + id + "/purchases/" + (backs ? "backs" : "backgrounds"), "");
    co_await FirebaseDatabaseScript::ReadValueList(request);
    Shop* shop = Shop::Instance.get();
    if (!shop) co_return;
    if (!request.answered) {
        Log::Warning(std::string("The purchased ") + (backs ? "card backs" : "backgrounds") +
                     " could not be read");
        co_return;
    }
    std::vector<int32_t>& list = shop->ListOf(type);
    for (const int32_t n : request.value) AddOnce(list, n);
    if (std::optional<Shop::Purchases> pending = PendingPurchases(id))
        for (const int32_t n : backs ? pending->backs : pending->backgrounds) AddOnce(list, n);
    (backs ? shop->backsKnown : shop->backgroundsKnown) = true;
    // Owned items lose their price tags in a list built before the purchases arrived.
    shop->isShopLoadedAndOpened = false;
    if (UI::menuCurrent == UI::Menu::Shop) shop->RefreshShop();
    ResourcesGame::Initialize(backs ? Type::Back : Type::Background);
}
