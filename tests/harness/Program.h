#pragma once
// Runs one of our programs as a player or a tool would: its output (standard error too) and its
// exit status.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace harness {

struct ProgramResult {
    int status;  // -1 when it did not exit by itself
    std::string out;
};

inline ProgramResult RunProgram(const std::string& program, const std::string& args) {
    const std::string command = program + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// What the shell command prints on standard output (empty when it cannot run).
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

}  // namespace harness
