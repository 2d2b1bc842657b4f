/*
 * Starts the server on a background thread and hands its address to waiters through a shared
 * future. The constructor returns at once; the thread builds the server, reports one line and then
 * fulfils the promise. The destructor waits for that thread before it stops the server, so the two
 * do not touch the server pointer at the same time.
 */
#include "app/EmbeddedServices.h"

#include <unistd.h>

#include <exception>

#include "services/ReplayVerifier.h"
#include "services/Server.h"

namespace app {

EmbeddedServices::EmbeddedServices(std::string dataFolder,
                                   std::function<void(bool, std::string)> report,
                                   std::string tutorialRecorder,
                                   std::optional<std::string> date) {
    std::promise<std::string> started;
    // The future is taken before the promise moves into the thread; afterwards this function no
    // longer owns the promise.
    root_ = started.get_future().share();
    starter_ = std::thread([this, folder = std::move(dataFolder), report = std::move(report),
                            started = std::move(started),
                            recorder = std::move(tutorialRecorder),
                            date = std::move(date)]() mutable {
        try {
            services::ServerOptions options;
            options.dataDir = folder + "/services";
            options.tutorialRecorder = recorder;
            options.date = date;
            // One replay at a time: the player's own matches, on a machine that also runs
            // the game.
            options.verifyWorkers = 1;
            if (const std::string program = ReplayProgram(); !program.empty())
                options.verifier = services::ReplayVerifier(program);
            auto server = std::make_unique<services::Server>(options);
            server->Start();
            const std::string root = server->BaseUrl();
            server_ = std::move(server);
            report(true, "Services: embedded at " + root + ", data in " + folder + "/services");
            started.set_value(root);
        } catch (const std::exception& e) {
            report(false, std::string("Services: the embedded services did not start: ") +
                              e.what() + "; playing offline");
            // A failed start also sets a value: anyone waiting on root() gets "" instead of
            // blocking.
            started.set_value("");
        }
    });
}

std::string EmbeddedServices::ReplayProgram() {
    const std::string program = services::ReplayProgram().string();
    return ::access(program.c_str(), X_OK) == 0 ? program : "";
}

EmbeddedServices::~EmbeddedServices() {
    // Joining first matters: server_ is assigned on the starting thread, so it may be read here
    // only once that thread has ended.
    if (starter_.joinable()) starter_.join();
    if (server_) server_->Stop();
}

}  // namespace app
