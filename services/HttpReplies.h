#pragma once
// How every endpoint of the services answers: JSON bodies, refusals as {"error": reason} on one
// line, request bodies parsed with a size limit.
#include <cstdint>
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
    } catch (const nlohmann::json::out_of_range&) {
        throw BadRequest("a number in the body is too large for a double");
    }
}

// The largest whole number every JSON reader keeps exactly (as a double): 2^53.
inline constexpr uint64_t kMaxExactInteger = uint64_t{1} << 53;

// Checks every number of a value as it is parsed, from its text: a whole number beyond ±2^53
// (which readers would round), a number too large for a double, and a non-zero one so small
// that it would read as 0 are refused with their reason. Other numbers are what they are in
// JSON: the nearest double.
class NumberCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string problem;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override {
        return v >= -static_cast<int64_t>(kMaxExactInteger) ||
               Refuse(std::to_string(v), "is beyond ±2^53, past which numbers are not kept exactly");
    }
    bool number_unsigned(number_unsigned_t v) override {
        return v <= kMaxExactInteger ||
               Refuse(std::to_string(v), "is beyond ±2^53, past which numbers are not kept exactly");
    }
    bool number_float(number_float_t v, const string_t& text) override {
        if (text.find_first_of(".eE") == std::string::npos)
            return Refuse(text, "is beyond ±2^53, past which numbers are not kept exactly");
        if (v == 0 && text.find_first_of("123456789") < text.find_first_of("eE"))
            return Refuse(text, "is too small for a double: it would read as 0");
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        if (e.id == 406) Refuse(token, "is too large for a double");
        return false;
    }

private:
    bool Refuse(const std::string& text, const char* why) {
        problem = "the number " + text.substr(0, 40) + (text.size() > 40 ? "..." : "") + " " + why;
        return false;
    }
};

// -0.0 is stored as 0.0: one zero, as most readers print it.
inline void WithoutNegativeZero(nlohmann::json& value) {
    if (value.is_number_float()) {
        if (value.get<double>() == 0) value = 0.0;
    } else if (value.is_structured()) {
        for (auto& child : value) WithoutNegativeZero(child);
    }
}

// A value for the tree: ParseBody with every number checked (NumberCheck).
inline nlohmann::json ParseValue(const std::string& body) {
    if (body.size() > kMaxBody)
        throw BadRequest("body larger than " + std::to_string(kMaxBody) + " bytes");
    NumberCheck check;
    if (!nlohmann::json::sax_parse(body, &check)) {
        if (!check.problem.empty()) throw BadRequest(check.problem);
        throw BadRequest("body is not well-formed JSON");
    }
    nlohmann::json value = nlohmann::json::parse(body);
    WithoutNegativeZero(value);
    return value;
}

// A storage failure: its detail goes to the log only, the client hears that it may try again.
inline constexpr int kStorageRetrySeconds = 2;
void StorageFailed(HttpResponse& res, const std::string& detail);

}  // namespace services
