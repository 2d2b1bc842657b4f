#include "tests/data/LiveServices.h"

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "data/Transport.h"
#include "tests/data/LocalHttpServer.h"

namespace testnet {

LiveServices::LiveServices(int port, std::optional<std::string> date,
                           std::vector<std::string> refusedNameWords)
    : port_(port), date_(std::move(date)), refusedNameWords_(std::move(refusedNameWords)) {
    Start();
}

LiveServices::~LiveServices() { Stop(); }

void LiveServices::Start() {
    services::ServerOptions options;
    options.port = port_;
    options.dataDir = folder_.path();
    options.date = date_;
    options.refusedNameWords = refusedNameWords_;
    server_ = std::make_unique<services::Server>(options);
    port_ = server_->Start();
}

void LiveServices::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

nlohmann::json LiveServices::Read(const std::string& path, const std::string& token,
                                  bool shallow) const {
    online::HttpClient client;
    online::HttpRequest request;
    request.url = Url() + "/db/" + path + ".json" + (shallow ? "?shallow=true" : "");
    if (!token.empty()) request.headers.push_back("Authorization: Bearer " + token);
    online::HttpResponse response = client.Exchange(request);
    if (!response.arrived || response.status != 200) return "status " + std::to_string(response.status);
    return nlohmann::json::parse(response.body, nullptr, false);
}

bool LiveServices::Write(const std::string& path, const nlohmann::json& value,
                         const std::string& token) const {
    online::HttpClient client;
    online::HttpRequest request;
    request.method = "PUT";
    request.url = Url() + "/db/" + path + ".json";
    request.body = value.dump();
    request.headers.push_back("Authorization: Bearer " + token);
    online::HttpResponse response = client.Exchange(request);
    return response.arrived && response.status == 200;
}

Device::Device(const LiveServices& services)
    : address_("CARDIVO_SERVICES_URL", services.Url()) {
    // Quick retries, so a server that comes back is seen within a fraction of a second.
    online::SetRetryPauses({std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
}

Device::~Device() { Close(); }

app::HeadlessSession& Device::Open(bool landscape, bool noTournament) {
    app::Options options;
    options.landscape = landscape;
    options.headless = true;
    options.frameTime = 1.0 / 64;
    session_ = std::make_unique<app::HeadlessSession>(options, folder_.path());
    session_->StartMatch(noTournament);
    return *session_;
}

void Device::Close() { session_.reset(); }

bool Device::FramesUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        session_->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Device::Param(int line) const {
    std::ifstream in(folder_.path() + "/Solataire.txt");
    std::string text;
    for (int i = 0; i <= line; ++i)
        if (!std::getline(in, text)) return "";
    return text;
}

}  // namespace testnet
