#pragma once
// Writes to the remote database go through a durable outbox in the data folder
// ("outbox.sqlite"): a write is kept there until the server has acknowledged it, across
// restarts of the game, and sent again with growing pauses while the server cannot be reached.
// Writes leave in the order they were made, one at a time, so two writes to one path arrive in
// that order. The callers still rely on nothing coming back.
#include <cstdint>
#include <string>
#include <vector>

namespace online::outbox {

struct Entry {
    std::string method;  // PUT, PATCH or DELETE
    std::string path;    // database path, without slashes at either end
    std::string body;    // JSON text
};

// Sends what the folder's outbox holds (from an earlier run too) and what is added for it. One
// folder at a time: binding another one leaves the first one's writes waiting in its file.
void Bind(const std::string& dataFolder);
void Add(const std::string& dataFolder, Entry entry);
// Keeps what is still unsent on disk and stops the sender. Add or Bind start it again.
void Stop();
// What the folder's outbox holds, oldest first (tests and diagnostics).
std::vector<Entry> Stored(const std::string& dataFolder);

}  // namespace online::outbox

namespace online::credentials {
// The player's secret token, sent with every write; empty while unknown. Never logged.
void SetToken(std::string token);
std::string Token();
}  // namespace online::credentials
