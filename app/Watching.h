#pragma once
// Watching a match record (--watch): the record read from a file or fetched from an address
// (the services keep every accepted one), and played in a window of its own. The match runs on
// the headless engine exactly as a replay does, in a fresh data folder, so nothing of the
// watched match reaches the viewer's own data; the window shows its frames above a playback
// bar and keeps its input to itself.
#include <optional>
#include <string>

#include "app/Options.h"
#include "replay/MatchRecord.h"

namespace app {

// The record at `source`: a file path, or an http or https address. Nothing, and the reason,
// when it cannot be read or is no record.
std::optional<replay::MatchRecord> LoadWatchedRecord(const std::string& source,
                                                     std::string& reason);

// Plays `record` in a window until it ends (a moment after, so its end is seen) or the viewer
// closes it. `dataFolder`: a folder of the run's own.
int WatchInWindow(const Options& options, const replay::MatchRecord& record,
                  const std::string& dataFolder);

// Starts this program again to watch the record at `address` in a window of its own (the
// player's game goes on under it, and is where they are when it closes); `renderer` as
// --renderer. Nothing waits for it.
void WatchInOwnWindow(const std::string& address, const std::string& renderer);

}  // namespace app
