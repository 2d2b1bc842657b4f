#pragma once
// Videos of the matches the services accepted, kept in the file store as
// Matches/<tournament>/<player>.mp4: made the first time one is asked for, by the game program
// playing the kept record again headless and recording what it shows (`GAME --headless --watch
// RECORD --record FILE`, in a process of its own). One is made at a time, however many ask: a
// request for a video being made waits for it and is served the same file.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "services/GameProcess.h"

namespace services {

class MatchVideos {
public:
    // `root`: the file store's folder; `recorder`: the game program.
    MatchVideos(std::filesystem::path root, std::string recorder);
    ~MatchVideos() { Cancel(); }
    MatchVideos(const MatchVideos&) = delete;
    MatchVideos& operator=(const MatchVideos&) = delete;

    static std::string Relative(const std::string& tournament, int64_t player);
    // The video's file, made now from `record` (the kept bytes) if it is not there yet; none
    // when it cannot be made. A video that failed is not tried again until the services start
    // again.
    std::optional<std::filesystem::path> Make(const std::string& tournament, int64_t player,
                                              const std::string& record);
    // Ends a running recording and refuses new ones (the services are stopping).
    void Cancel();

private:
    std::filesystem::path root_;
    GameProcess recorder_;
    std::mutex making_;
    std::set<std::string> failed_;
};

}  // namespace services
