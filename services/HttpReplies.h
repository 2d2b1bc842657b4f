#pragma once
// How every endpoint of the services answers: JSON bodies, refusals as {"error": reason} on one
// line, request bodies parsed with a size limit.
#include <nlohmann/json.hpp>
#include <string>

#include "services/BadRequest.h"
#include "services/Http.h"

namespace services {

inline constexpr size_t kMaxBody = 256 * 1024;

inline void Reply(HttpResponse& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", "application/json");
}

inline void Fail(HttpResponse& res, int status, const std::string& reason,
                 nlohmann::json extra = nlohmann::json::object()) {
    // One line: a reason with a line break in it would split the answer.
    std::string line = reason;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    extra["error"] = line;
    Reply(res, status, extra);
}

inline nlohmann::json ParseBody(const std::string& body) {
    if (body.size() > kMaxBody)
        throw BadRequest("body larger than " + std::to_string(kMaxBody) + " bytes");
    try {
        return nlohmann::json::parse(body);
    } catch (const nlohmann::json::parse_error&) {
        throw BadRequest("body is not well-formed JSON");
    }
}

}  // namespace services
