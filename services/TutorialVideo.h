#pragma once
// The tutorial video of the file store, Resources/Tutorial.mp4, made the first time it is asked
// for and missing: the game program records a bot's match (`GAME --headless --bot --record
// FILE`) in a process of its own (GameProcess). The request that asked waits for it, as do
// those that ask meanwhile; the recording writes a hidden file and renames it into place, so a
// stopped one is never served.
#include <filesystem>
#include <mutex>
#include <string>

#include "services/GameProcess.h"

namespace services {

class TutorialVideo {
public:
    static constexpr const char* kRelative = "Resources/Tutorial.mp4";
    static constexpr int kSeconds = 30;    // the video's length
    static constexpr int kPatience = 180;  // seconds a recording may take at most

    // `recorder`: the game program.
    TutorialVideo(std::filesystem::path root, std::string recorder);
    ~TutorialVideo() { Cancel(); }
    TutorialVideo(const TutorialVideo&) = delete;
    TutorialVideo& operator=(const TutorialVideo&) = delete;

    // True once the video is in the store (made now, or there already). A recording that
    // failed is not tried again until the services start again.
    bool Make();
    // Ends a running recording and refuses new ones (the services are stopping).
    void Cancel();

private:
    std::filesystem::path file_;
    GameProcess recorder_;
    std::mutex making_;
    bool failed_ = false;
};

}  // namespace services
