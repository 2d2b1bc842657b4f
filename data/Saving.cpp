#include "data/Saving.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace {
void DeleteIfPresent(const std::string& folder, const std::string& name) {
    std::string path = folder + name;
    if (engine::fileio::Exists(path) && !engine::fileio::Remove(path))
        engine::Log::Error("Saved game: cannot delete " + path);
}
}  // namespace

void Saving::LoadGame() {
    engine::Log::Info("Load start");
    engine::Log::Info("Load End");
}

void Saving::DeleteOldGame() {
    engine::Log::Info("Deleting start");
    const std::string& folder = engine::Engine::Current().dataFolder();
    if (folder.empty()) {
        // The names start with "/": with no folder they would name files at the root.
        engine::Log::Error("Saved game: there is no data folder; nothing is deleted");
        engine::Log::Info("Deleting End");
        return;
    }
    for (int i = 0; i < 52; ++i) DeleteIfPresent(folder, "/Card" + std::to_string(i) + ".json");
    for (int i = 0; i < 7; ++i)
        DeleteIfPresent(folder, "/CardsStack" + std::to_string(i) + ".json");
    for (int i = 0; i < 4; ++i)
        DeleteIfPresent(folder, "/FinalStack" + std::to_string(i) + ".json");
    DeleteIfPresent(folder, "/OpenedStack.json");
    DeleteIfPresent(folder, "/ClosedStack.json");
    DeleteIfPresent(folder, "/LastGameData");
    engine::Log::Info("Deleting End");
}
