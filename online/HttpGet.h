#pragma once
// One HTTP(S) GET with hard time limits, so a dead or silent server costs at most a couple of
// seconds. Only http and https are spoken, redirects included.
#include <chrono>
#include <string>

namespace online {

struct HttpLimits {
    std::chrono::milliseconds connect{1500};
    std::chrono::milliseconds total{2000};
};

struct HttpResponse {
    bool arrived = false;  // a complete response came back (whatever its status)
    long status = 0;       // the HTTP status code when arrived
    std::string body;
    std::string error;  // why nothing arrived
};

HttpResponse HttpGet(const std::string& url, HttpLimits limits = {});

}  // namespace online
