// Deleting the saved game removes exactly its file set from the data folder, and nothing at all
// when there is no folder.
#include "data/Saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/harness/Harness.h"

namespace {

std::set<std::string> SavedGameNames() {
    std::set<std::string> names = {"OpenedStack.json", "ClosedStack.json", "LastGameData"};
    for (int i = 0; i < 52; ++i) names.insert("Card" + std::to_string(i) + ".json");
    for (int i = 0; i < 7; ++i) names.insert("CardsStack" + std::to_string(i) + ".json");
    for (int i = 0; i < 4; ++i) names.insert("FinalStack" + std::to_string(i) + ".json");
    return names;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(Saving, DeletingRemovesTheWholeFileSetAndNothingElse) {
    harness::Headless h;
    const std::set<std::string> set = SavedGameNames();
    ASSERT_EQ(set.size(), 66u);
    const std::set<std::string> others = {"Card52.json", "Solataire.txt", "CardsStack7.json",
                                          "FinalStack4.json", "LastGameData.json"};
    for (const std::set<std::string>* names : {&set, &others})
        for (const std::string& name : *names)
            ASSERT_TRUE(engine::fileio::WriteAtomically(h.dataFolder() + "/" + name, "{}"));
    h.Frame();  // the stored preferences may join the folder
    std::set<std::string> kept = FilesIn(h.dataFolder());
    for (const std::string& name : set) kept.erase(name);

    Saving::DeleteOldGame();
    EXPECT_EQ(FilesIn(h.dataFolder()), kept);
    EXPECT_TRUE(h.Logged("Deleting start"));
    EXPECT_TRUE(h.Logged("Deleting End"));
    // Again, on a folder without any of them: nothing changes, nothing fails.
    h.ClearLog();
    Saving::DeleteOldGame();
    EXPECT_EQ(FilesIn(h.dataFolder()), kept);
    EXPECT_EQ(engine::Log::Captured().size(), 2u) << h.LogText();
}

TEST(Saving, WithNoDataFolderNothingIsLookedUpOrDeleted) {
    engine::HeadlessBackend backend({1080, 1920});
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    {
        engine::Engine engine(backend, engine::EngineConfig{});
        Saving::DeleteOldGame();
    }
    ASSERT_EQ(engine::Log::Captured().size(), 3u);
    EXPECT_EQ(engine::Log::Captured()[0].text, "Deleting start");
    EXPECT_EQ(engine::Log::Captured()[1].text,
              "Saved game: there is no data folder; nothing is deleted");
    EXPECT_EQ(engine::Log::Captured()[1].level, engine::LogLevel::Error);
    EXPECT_EQ(engine::Log::Captured()[2].text, "Deleting End");
    engine::Log::StopCapture();
}

}  // namespace
