// cardivo: the game's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "engine/Version.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<app::Options> options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "cardivo: %s\n", error.c_str());
        return 2;
    }
    if (options->version) {
        std::printf("cardivo %s\n", engine::kVersion);
        return 0;
    }
    if (options->help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    return app::Run(*options);
}
