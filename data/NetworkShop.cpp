// The shop's side of Network: the catalogue load and the player's purchases.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "data/Addresses.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "data/ResourcesGame.h"
#include "data/GameData.h"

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
    StartRoutine(DownloadPurchasesData(ShopList::Backs));
    StartRoutine(DownloadPurchasesData(ShopList::Backgrounds));
}

engine::Routine Network::DownloadPurchasesData(ShopList type) {
    // An offline game has no player to read purchases for (and no shop to buy in).
    if (online::addresses::NoServices()) co_return;
    co_await engine::WaitUntil([] {
        return ResourcesGame::catalogue == ResourcesGame::Catalogue::Loaded &&
               GameData::playerId.has_value();
    });
    const std::string id = FirebaseDatabaseScript::PlayerIdText();
    const bool backs = type == ShopList::Backs;
    FirebaseDatabaseScript::ReadRequest<online::database::IntList> request(
        "users/" + id + "/purchases/" + (backs ? "backs" : "backgrounds"), "");
    co_await FirebaseDatabaseScript::ReadValueList(request);
    purchasesRead(type, request.answered, request.value, id);
}
