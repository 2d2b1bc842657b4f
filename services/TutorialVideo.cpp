#include "services/TutorialVideo.h"

#include "engine/Log.h"

namespace services {

TutorialVideo::TutorialVideo(std::filesystem::path root, std::string recorder)
    : file_(std::move(root) / kRelative), recorder_(std::move(recorder)) {}

bool TutorialVideo::Make() {
    std::lock_guard lock(making_);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file_, ec)) return true;
    if (failed_ || recorder_.cancelled()) return false;
    engine::Log::Info("recording the tutorial video " + file_.string());
    std::filesystem::create_directories(file_.parent_path(), ec);
    failed_ = !recorder_.Run({"--headless", "--bot", "--record", file_.string(), "--seconds",
                              std::to_string(kSeconds)},
                             std::chrono::seconds(kPatience));
    if (failed_) engine::Log::Error("the tutorial video could not be recorded");
    return !failed_ && std::filesystem::is_regular_file(file_, ec);
}

void TutorialVideo::Cancel() {
    recorder_.Cancel();
    std::lock_guard lock(making_);  // the recording has ended
}

}  // namespace services
