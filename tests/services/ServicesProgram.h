#pragma once
// The cardivo-services program run as a child process, the way an operator runs it.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace servicestest {

class ServicesProgram {
public:
    explicit ServicesProgram(const std::vector<std::string>& args);
    ~ServicesProgram();  // kills it if it still runs
    ServicesProgram(const ServicesProgram&) = delete;
    ServicesProgram& operator=(const ServicesProgram&) = delete;

    // The next line of its standard output, none after `timeout` or at its end.
    std::optional<std::string> ReadLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The port of its "listening on http://127.0.0.1:PORT" line, 0 when the line does not come.
    int WaitListening();
    void Signal(int signal);
    // Its exit code (128 + signal when killed); none if it has not ended within `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
};

}  // namespace servicestest
