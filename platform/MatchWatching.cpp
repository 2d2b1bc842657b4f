#include "platform/MatchWatching.h"

#include "engine/Lifetime.h"

namespace platform {
namespace {

struct Watcher {
    std::function<void(const std::string&)> watch;
};

Watcher& TheWatcher() { return engine::Lifetime::Installation().Get<Watcher>(); }

}  // namespace

void SetMatchWatcher(std::function<void(const std::string& address)> watch) {
    TheWatcher().watch = std::move(watch);
}

bool CanWatchMatches() { return static_cast<bool>(TheWatcher().watch); }

void WatchMatch(const std::string& address) {
    if (TheWatcher().watch) TheWatcher().watch(address);
}

}  // namespace platform
