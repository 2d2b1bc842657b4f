#pragma once
// A request the services refuse with 400 (or another 4xx) and a one-line reason, before
// anything changes.
#include <stdexcept>
#include <string>

namespace services {

class BadRequest : public std::runtime_error {
public:
    explicit BadRequest(const std::string& reason, int status = 400)
        : std::runtime_error(reason), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// 413: an answer past the read bound, or a write past the player's quota.
class TooLarge : public BadRequest {
public:
    explicit TooLarge(const std::string& reason) : BadRequest(reason, 413) {}
};

}  // namespace services
