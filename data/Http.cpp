#include "data/Http.h"

namespace online {

namespace {

std::atomic<HttpExchangerMaker> maker{nullptr};

class NoNetwork final : public HttpExchanger {
public:
    HttpResponse Exchange(const HttpRequest&) override {
        HttpResponse response;
        response.error = "this program has no network";
        return response;
    }
};

}  // namespace

void SetHttpExchangerMaker(HttpExchangerMaker m) {
    maker.store(m);
}

HttpClient::HttpClient() {
    const HttpExchangerMaker m = maker.load();
    exchanger_ = m ? m() : std::make_unique<NoNetwork>();
}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Exchange(const HttpRequest& request) {
    return exchanger_->Exchange(request);
}

HttpResponse HttpGet(const std::string& url, HttpLimits limits) {
    HttpClient client;
    HttpRequest request;
    request.url = url;
    request.limits = limits;
    return client.Exchange(request);
}

}  // namespace online
