#include "data/curl/CurlHttp.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "data/Http.h"

namespace online {
namespace {

struct Sink {
    std::string* body;
    size_t limit;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) return 0;  // aborts the transfer
    sink->body->append(data, bytes);
    return bytes;
}

int CheckAbandon(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abandon = static_cast<const std::atomic<bool>*>(user);
    return abandon->load() ? 1 : 0;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlExchanger final : public HttpExchanger {
public:
    CurlExchanger() {
        InitCurlOnce();
        curl_ = curl_easy_init();
    }
    ~CurlExchanger() override {
        if (curl_) curl_easy_cleanup(curl_);
    }
    CurlExchanger(const CurlExchanger&) = delete;
    CurlExchanger& operator=(const CurlExchanger&) = delete;

    HttpResponse Exchange(const HttpRequest& request) override;

private:
    CURL* curl_ = nullptr;
};

HttpResponse CurlExchanger::Exchange(const HttpRequest& request) {
    HttpResponse response;
    CURL* c = curl_;
    if (!c) {
        response.error = "cannot create a request";
        return response;
    }
    // Reset forgets the previous exchange's options but keeps its open connection.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, safe on any thread
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.total.count()));
    Sink sink{&response.body, request.limits.maxBody};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (request.abandon) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckAbandon);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abandon));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    if (request.method != "GET") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    if (!request.body.empty() || request.method == "PUT" || request.method == "PATCH" ||
        request.method == "POST") {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(c);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        response.body.clear();
        return response;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(c, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
        response.retryAfter = std::chrono::seconds(retryAfter);
    response.arrived = true;
    return response;
}

std::unique_ptr<HttpExchanger> MakeCurl() {
    return std::make_unique<CurlExchanger>();
}

}  // namespace

void UseCurl() {
    SetHttpExchangerMaker(&MakeCurl);
}

}  // namespace online
