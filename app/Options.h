#pragma once
// The command line.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool landscape = false;
    bool help = false;
    std::optional<std::string> dataDir;
    std::optional<double> seconds;  // headless: how long to run
    double frameTime = 1.0 / 60.0;
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string HelpText();

}  // namespace app
