#ifdef __EMSCRIPTEN__
#include "data/web/FetchHttp.h"

#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/Http.h"

namespace online {
namespace {

class FetchExchanger final : public HttpExchanger {
public:
    HttpResponse Exchange(const HttpRequest& request) override;
};

HttpResponse FetchExchanger::Exchange(const HttpRequest& request) {
    HttpResponse response;
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        response.error = "only http and https are spoken";
        return response;
    }
    // A synchronous fetch can only wait on a worker; the page's own thread must never block.
    if (emscripten_is_main_browser_thread()) {
        response.error = "the page's thread cannot wait for the network";
        return response;
    }
    if (request.abandon && request.abandon->load()) {
        response.error = "abandoned";
        return response;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
    // Synchronous: this is a worker thread, and the browser's own limits stop a dead server.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS |
                      EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(request.limits.total.count());
    // Header names and values, null-terminated.
    std::vector<std::string> parts;
    for (const std::string& h : request.headers) {
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        parts.push_back(h.substr(0, colon));
        const size_t start = h.find_first_not_of(' ', colon + 1);
        parts.push_back(start == std::string::npos ? "" : h.substr(start));
    }
    const bool withBody = !request.body.empty() || request.method == "PUT" ||
                          request.method == "PATCH" || request.method == "POST";
    if (withBody) {
        parts.push_back("Content-Type");
        parts.push_back("application/json");
        attr.requestData = request.body.data();
        attr.requestDataSize = request.body.size();
    }
    std::vector<const char*> headers;
    for (const std::string& part : parts) headers.push_back(part.c_str());
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) {
        response.error = "cannot create a request";
        return response;
    }
    std::unique_ptr<emscripten_fetch_t, int (*)(emscripten_fetch_t*)> closing(fetch,
                                                                               &emscripten_fetch_close);
    // Status 0: the request never got an answer (refused, timed out, blocked).
    if (fetch->status == 0) {
        response.error = fetch->readyState == 4 ? "no answer from the server" : "timed out";
        return response;
    }
    if (fetch->numBytes > request.limits.maxBody) {
        response.error = "the response is longer than " + std::to_string(request.limits.maxBody) +
                         " bytes";
        return response;
    }
    response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    response.status = fetch->status;
    response.arrived = true;
    return response;
}

std::unique_ptr<HttpExchanger> MakeFetch() { return std::make_unique<FetchExchanger>(); }

}  // namespace

void UseFetch() { SetHttpExchangerMaker(&MakeFetch); }

}  // namespace online
#endif
