#include "data/ResourcesGame.h"

#include <algorithm>
#include <map>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Pictures.h"
#include "data/Addresses.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "data/Files.h"
#include "kit/Constants.h"

using engine::Log;

namespace {

// Decoded pictures by local path. Downloaded files never change in place (a download renames a
// whole new file over a missing one), so a picture decoded once serves the whole run, and the
// renderer keeps its upload of it.
std::map<std::string, std::shared_ptr<const engine::Texture>>& Pictures() {
    return ResourcesGame::Run().pictures;
}

// Downloads a purchased picture that is missing and applies it once it is in, when it is the
// chosen one.
engine::Routine DownloadAndApply(ResourcesGame::MyResource resource, int id, bool chosen) {
    co_await FirebaseStorageScript::DownloadFile(resource);
    if (!chosen || !resource.IsExistOnDevice()) co_return;
    ResourcesGame::chosenPictureIn(resource.type(), id);
}

}  // namespace

ResourcesGame::MyResource::MyResource(Type type, std::string fileName,
                                      std::string pathRelativeFolder, int32_t cost)
    : fileName(std::move(fileName)),
      pathRelativeFolder(std::move(pathRelativeFolder)),
      cost(cost),
      _type(type) {}

std::string ResourcesGame::MyResource::PathFolder() const {
    return Constants::RESOURCES_PATH + "/" + pathRelativeFolder;
}

std::string ResourcesGame::MyResource::PathLocal() const { return PathFolder() + fileName; }

std::string ResourcesGame::MyResource::PathServer() const {
    const std::string root = online::addresses::FileStoreRoot();
    return root.empty() ? std::string() : root + pathRelativeFolder + fileName;
}

bool ResourcesGame::MyResource::IsExistOnDevice() const {
    return engine::fileio::Exists(PathLocal());
}

int ResourcesGame::MyResource::Id() const {
    const std::deque<MyResource>* list = ListOf(_type);
    if (!list) {
        Log::Error("Type of the resource is not valid");
        return -1;
    }
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].fileName == fileName && (*list)[i].pathRelativeFolder == pathRelativeFolder)
            return static_cast<int>(i);
    return -1;
}

std::deque<ResourcesGame::MyResource>* ResourcesGame::ListOf(Type type) {
    switch (type) {
        case Type::Back:
            return &backs;
        case Type::Background:
            return &backgrounds;
        case Type::BackgroundMiniature:
            return &backgroundsMiniatures;
        default:
            return nullptr;
    }
}

ResourcesGame::MyResource& ResourcesGame::Register(Type type, std::string fileName,
                                                   std::string pathRelativeFolder, int32_t cost) {
    std::deque<MyResource>* list = ListOf(type);
    if (!list) {
        Log::Error("Type of the resource is not valid");
        static MyResource nowhere(Type::Data, "", "");
        nowhere = MyResource(type, std::move(fileName), std::move(pathRelativeFolder), cost);
        return nowhere;
    }
    for (MyResource& known : *list)
        if (known.fileName == fileName && known.pathRelativeFolder == pathRelativeFolder) {
            known.cost = cost;
            return known;
        }
    return list->emplace_back(type, std::move(fileName), std::move(pathRelativeFolder), cost);
}

const ResourcesGame::MyResource* ResourcesGame::Find(Type type, int id) {
    const std::deque<MyResource>* list = ListOf(type);
    if (!list || id < 0 || static_cast<size_t>(id) >= list->size()) return nullptr;
    return &(*list)[static_cast<size_t>(id)];
}

std::optional<std::vector<int32_t>> ResourcesGame::ReadPrices(const MyResource& priceList) {
    std::string error;
    std::optional<std::string> text = engine::fileio::ReadAll(priceList.PathLocal(), &error);
    if (!text) {
        Log::Warning("Price list " + priceList.pathRelativeFolder + priceList.fileName +
                     " cannot be read: " + error);
        return std::nullopt;
    }
    // The same check a download passes, so a list damaged on the device is refused alike.
    if (std::string why = FirebaseStorageScript::WhyRefused(priceList.fileName, *text);
        !why.empty()) {
        Log::Error("Price list " + priceList.pathRelativeFolder + priceList.fileName +
                   " is refused: " + why);
        return std::nullopt;
    }
    std::vector<int32_t> prices;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        prices.push_back(std::stoi(text->substr(start, end - start)));
        start = end + 1;
    }
    return prices;
}

void ResourcesGame::Initialize(Type type) {
    const bool isBack = type == Type::Back;
    const std::optional<MyResource>& data = isBack ? backsData : backgroundsData;
    std::optional<std::vector<int32_t>> purchased;
    askPurchased(type, purchased);
    if (!data || !purchased) return;
    std::optional<std::vector<int32_t>> prices = ReadPrices(*data);
    if (!prices) return;
    const std::string stored =
        Files::ReadParam(isBack ? Files::Param::BackId : Files::Param::BackgroundId);
    int chosen = -1;
    if (!stored.empty()) {
        try {
            chosen = std::stoi(stored);
        } catch (const std::exception&) {
            Log::Warning("The stored choice " + stored + " is no number: none is chosen");
        }
    }
    const std::vector<int32_t>& owned = *purchased;
    for (const int32_t n : owned) {
        if (n < 0 || static_cast<size_t>(n) >= prices->size()) {
            Log::Warning("Purchase " + std::to_string(n) + " is not in the catalogue");
            continue;
        }
        const MyResource& resource =
            isBack ? Register(type, BackFileName(n), kBacksFolder, (*prices)[n])
                   : Register(type, BackgroundFileName(n), kBackgroundsFolder, (*prices)[n]);
        // The chosen item is the one with the chosen catalogue number, wherever it stands in
        // the list of purchases.
        if (!resource.IsExistOnDevice()) {
            if (Network::Instance)
                Network::Instance->StartRoutine(DownloadAndApply(resource, n, n == chosen));
        } else if (n == chosen) {
            chosenPictureIn(type, n);
        }
    }
}

std::shared_ptr<const engine::Texture> ResourcesGame::LoadPicture(const MyResource& resource) {
    const std::string path = resource.PathLocal();
    if (auto known = Pictures().find(path); known != Pictures().end()) return known->second;
    std::string error;
    std::optional<std::string> bytes = engine::fileio::ReadAll(path, &error, engine::kMaxImageBytes);
    if (!bytes) {
        Log::Error("Picture " + resource.pathRelativeFolder + resource.fileName +
                   " cannot be read: " + error);
        return nullptr;
    }
    std::vector<uint8_t> data(bytes->begin(), bytes->end());
    std::shared_ptr<engine::Texture> texture = engine::DecodeImage(data, &error);
    if (!texture) {
        // Damaged on the device: it goes, and the next catalogue load downloads it again.
        Log::Error("Picture " + resource.pathRelativeFolder + resource.fileName +
                   " does not decode (" + error + "); it is removed");
        engine::fileio::Remove(path);
        return nullptr;
    }
    texture->name = resource.pathRelativeFolder + resource.fileName;
    Pictures()[path] = texture;
    return texture;
}

