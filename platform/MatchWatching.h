#pragma once
// Watching an accepted match from the platform's screens: the program that can show one (the
// game in its window) says how; where nothing can, the screens offer no watching.
#include <functional>
#include <string>

namespace platform {

// `watch` shows the match record at an address; empty: none can be shown.
void SetMatchWatcher(std::function<void(const std::string& address)> watch);
bool CanWatchMatches();
void WatchMatch(const std::string& address);

}  // namespace platform
