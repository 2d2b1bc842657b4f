#include "app/EmbeddedServices.h"

#include <exception>

#include "services/Server.h"

namespace app {

EmbeddedServices::EmbeddedServices(std::string dataFolder,
                                   std::function<void(bool, std::string)> report,
                                   std::string tutorialRecorder,
                                   std::optional<std::string> date) {
    std::promise<std::string> started;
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
            auto server = std::make_unique<services::Server>(options);
            server->Start();
            const std::string root = server->BaseUrl();
            server_ = std::move(server);
            report(true, "Services: embedded at " + root + ", data in " + folder + "/services");
            started.set_value(root);
        } catch (const std::exception& e) {
            report(false, std::string("Services: the embedded services did not start: ") +
                              e.what() + "; playing offline");
            started.set_value("");
        }
    });
}

EmbeddedServices::~EmbeddedServices() {
    if (starter_.joinable()) starter_.join();
    if (server_) server_->Stop();
}

}  // namespace app
