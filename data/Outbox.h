#pragma once
// Writes to the remote database go through a durable outbox in the data folder
// ("outbox.sqlite"): a write is kept there until the server has acknowledged it, across
// restarts of the game, and sent again with growing pauses while the server cannot be reached.
// Writes leave in the order they were made, one at a time, so two writes to one path arrive in
// that order. The callers still rely on nothing coming back. The file is made with the first
// write it keeps.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace online::outbox {

struct Entry {
    std::string method;  // PUT, PATCH or DELETE; POST for a services address
    // A database path, without slashes at either end; or, starting with "/", an address of the
    // services themselves ("/tournaments/cup/reports").
    std::string path;
    std::string body;  // JSON text
};

// A write made before the player's identifier is known names the player by this slot in its
// path ("users/~player~/crowns"). It waits in the file, and the writes after it with it, until
// SetPlayer gives the identifier, which fills the slot as the write is sent.
inline constexpr std::string_view kPlayerSlot = "~player~";
// The player's identifier (decimal text); empty while it is unknown.
void SetPlayer(std::string id);

// What became of a write the server answered: acknowledged (2xx) or refused (any other answer
// that is not worth another try). It is told on the sender's thread, with the entry as it was
// kept (its player slot unfilled).
struct Delivery {
    Entry entry;
    bool acknowledged = false;
    long status = 0;
    std::string body;
};
// One listener per owner (any address that names it); empty removes it. Without an owner, the
// one listener of no owner.
void SetDeliveryListener(const void* owner, std::function<void(const Delivery&)> listener);
void SetDeliveryListener(std::function<void(const Delivery&)> listener);

// Sends what the folder's outbox holds (from an earlier run too) and what is added for it. One
// folder at a time: binding another one leaves the first one's writes waiting in its file.
// The sender runs only while a Sending lives; with none, a write added goes straight into its
// folder's file, to be sent by the next run.
void Bind(const std::string& dataFolder);
void Add(const std::string& dataFolder, Entry entry);

// The one owner of the sender thread: a run of the game (app::GameRuntime), a replay and a test
// that sends each hold one. The sender starts with the first Bind or Add while it lives; when it
// goes, what is still unsent is kept on disk and the sender is joined. One at a time.
class Sending {
public:
    Sending();
    ~Sending();
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;
};
// What the folder's outbox holds, oldest first (tests and diagnostics).
std::vector<Entry> Stored(const std::string& dataFolder);

}  // namespace online::outbox

namespace online::credentials {
// The player's secret token, sent with every write; empty while unknown. Never logged.
void SetToken(std::string token);
std::string Token();
}  // namespace online::credentials
