#pragma once
// The game's own services, run inside the game when no separate server is configured: the
// same server `cardivo-services` runs, on a free port of 127.0.0.1, with its SQLite store in the
// data folder. It starts on a thread of its own, so the first frame does not wait for it; the
// online addresses wait for its port instead.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace services {
class Server;
}

namespace app {

class EmbeddedServices {
public:
    // `report` gets one line about the outcome, from the starting thread. `tutorialRecorder`:
    // the game program that records the tutorial video when it is first asked for (none: "").
    // `date` (YYYY-MM-DD) pins the services' day.
    EmbeddedServices(std::string dataFolder, std::function<void(bool ok, std::string)> report,
                     std::string tutorialRecorder = "",
                     std::optional<std::string> date = std::nullopt);
    ~EmbeddedServices();
    EmbeddedServices(const EmbeddedServices&) = delete;
    EmbeddedServices& operator=(const EmbeddedServices&) = delete;

    // "http://127.0.0.1:PORT" once started, "" when it could not start (the game is offline).
    std::shared_future<std::string> root() const { return root_; }
    // Where these services replay a report's match: in a child cardivo-services (the game's
    // own engine runs in this process), the one beside the game. "" when it is not there: no
    // report could be proven, so the game keeps its local tournament (and says why).
    static std::string ReplayProgram();

private:
    std::unique_ptr<services::Server> server_;
    std::shared_future<std::string> root_;
    std::thread starter_;
};

}  // namespace app
