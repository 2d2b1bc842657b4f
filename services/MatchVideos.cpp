#include "services/MatchVideos.h"

#include <fstream>

#include "engine/Log.h"
#include "replay/MatchRecord.h"

namespace services {
namespace {

// Seconds a recording may take: a start, and encoding at no less than half the game's pace.
std::chrono::seconds Patience(double matchSeconds) {
    return std::chrono::seconds(60 + static_cast<int64_t>(2 * matchSeconds));
}

}  // namespace

MatchVideos::MatchVideos(std::filesystem::path root, std::string recorder)
    : root_(std::move(root)), recorder_(std::move(recorder)) {}

std::string MatchVideos::Relative(const std::string& tournament, int64_t player) {
    return "Matches/" + tournament + "/" + std::to_string(player) + ".mp4";
}

MatchVideos::Made MatchVideos::Make(const std::string& tournament, int64_t player,
                                    const std::string& record) {
    const std::string relative = Relative(tournament, player);
    const std::filesystem::path file = root_ / relative;
    using K = Made::Kind;
    std::unique_lock lock(mutex_);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return {K::Ready, file};
    if (failed_.count(relative) || recorder_.cancelled()) return {K::Failed, {}};
    if (!making_.empty()) {
        if (making_ != relative || waiting_ >= kWaitersAtMost) return {K::Busy, {}};
        ++waiting_;
        finished_.wait(lock, [&] { return making_ != relative; });
        --waiting_;
        if (std::filesystem::is_regular_file(file, ec)) return {K::Ready, file};
        return {K::Failed, {}};
    }
    making_ = relative;
    lock.unlock();
    const bool made = Record(file, relative, player, record);
    lock.lock();
    if (!made && !recorder_.cancelled()) failed_.insert(relative);
    making_.clear();
    finished_.notify_all();
    return made ? Made{K::Ready, file} : Made{K::Failed, {}};
}

bool MatchVideos::Record(const std::filesystem::path& file, const std::string& relative,
                         int64_t player, const std::string& record) {
    std::string reason;
    const std::optional<replay::MatchRecord> decoded = replay::Decode(record, reason);
    if (!decoded) {
        engine::Log::Error("no video of " + relative + ": " + reason);
        return false;
    }
    engine::Log::Info("recording the match video " + relative);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The record beside its video while it is made; hidden, as the video is until it is done.
    const std::filesystem::path input =
        file.parent_path() / ("." + std::to_string(player) + ".rec");
    bool made = static_cast<bool>(std::ofstream(input, std::ios::binary | std::ios::trunc)
                                      .write(record.data(), static_cast<std::streamsize>(
                                                                record.size())));
    made = made && recorder_.Run({"--headless", "--watch", input.string(), "--record",
                                  file.string()},
                                 Patience(decoded->Seconds()));
    std::filesystem::remove(input, ec);
    made = made && std::filesystem::is_regular_file(file, ec);
    if (!made) engine::Log::Error("the match video " + relative + " could not be recorded");
    return made;
}

void MatchVideos::Cancel() {
    recorder_.Cancel();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return making_.empty(); });  // the recording has ended
}

}  // namespace services
