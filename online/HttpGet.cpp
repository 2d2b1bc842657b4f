/*
 * Performs one blocking GET on a libcurl handle that is made for the call and released on every
 * return. The body streams into the response through a write callback, and only a completed
 * transfer sets the arrived flag, so callers test that flag before they use the status.
 */
#include "online/HttpGet.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace online {
namespace {

// Keeps a response body from growing without bound if a server misbehaves.
constexpr size_t kMaxBody = 1 << 20;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Taking fewer bytes than offered makes curl fail with a write error, so an oversized body
    // ends as "nothing arrived". A total of exactly 1,048,576 bytes still passes.
    if (body->size() + bytes > kMaxBody) return 0;  // aborts the transfer
    body->append(data, bytes);
    return bytes;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse HttpGet(const std::string& url, HttpLimits limits) {
    InitCurlOnce();
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "cannot create a request";
        return response;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, safe on any thread
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        // A transfer can fail after part of the body came in; that part must not pass for an
        // answer.
        response.body.clear();
        return response;
    }
    // Curl counts a 404 or a 500 as a success too, so the status is left for the caller to judge.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.arrived = true;
    return response;
}

}  // namespace online
