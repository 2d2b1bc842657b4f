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

}  // namespace harness
