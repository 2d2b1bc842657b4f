#pragma once
// Videos of the matches the services accepted, kept in the file store as
// Matches/<tournament>/<player>.mp4: made the first time one is asked for, by the game program
// playing the kept record again headless and recording what it shows (`GAME --headless --watch
// RECORD --record FILE`, in a process of its own). One is made at a time: a few requests for
// the video being made wait for it and are served the same file; any other is told to come
// back (a render takes seconds to minutes, and waiting requests would hold the services'
// workers).
#include <cstdint>
#include <condition_variable>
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

    static constexpr int kWaitersAtMost = 8;  // for the video being made, beside its maker

    static std::string Relative(const std::string& tournament, int64_t player);
    struct Made {
        enum class Kind { Ready, Busy, Failed } kind;
        std::filesystem::path file;  // Ready
    };
    // The video's file, made now from `record` (the kept bytes) if it is not there yet; Busy
    // while another is being made. A video that failed is not tried again until the services
    // start again.
    Made Make(const std::string& tournament, int64_t player, const std::string& record);
    // Ends a running recording and refuses new ones (the services are stopping).
    void Cancel();

private:
    bool Record(const std::filesystem::path& file, const std::string& relative, int64_t player,
                const std::string& record);

    std::filesystem::path root_;
    GameProcess recorder_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable finished_;
    std::string making_;  // the video being made; empty: none
    int waiting_ = 0;     // requests waiting for it
    std::set<std::string> failed_;
};

}  // namespace services
