#include "online/ResourcesGame.h"

#include "engine/FileIO.h"
#include "online/Addresses.h"
#include "presentation/Constants.h"

ResourcesGame::MyResource::MyResource(Type type, std::string fileName,
                                      std::string pathRelativeFolder, int32_t cost)
    : fileName(std::move(fileName)),
      pathRelativeFolder(std::move(pathRelativeFolder)),
      cost(cost),
      _type(type) {}

std::string ResourcesGame::MyResource::PathFolder() const {
    // The relative folder brings its own closing slash, so PathLocal can append the file name
    // directly: "Backs/" and "Back_1.png" end as ".../Backs/Back_1.png".
    return Constants::RESOURCES_PATH + "/" + pathRelativeFolder;
}

std::string ResourcesGame::MyResource::PathLocal() const { return PathFolder() + fileName; }

std::string ResourcesGame::MyResource::PathServer() const {
    const std::string root = online::addresses::FileStoreRoot();
    // Without a file store root the result is empty instead of a bare relative path, so callers
    // can tell that there is no address.
    return root.empty() ? std::string() : root + pathRelativeFolder + fileName;
}

bool ResourcesGame::MyResource::IsExistOnDevice() const {
    return engine::fileio::Exists(PathLocal());
}
