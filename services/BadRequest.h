#pragma once
// A request the services refuse with 400 and a one-line reason, before anything changes.
#include <stdexcept>
#include <string>

namespace services {

class BadRequest : public std::runtime_error {
public:
    explicit BadRequest(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace services
