#include "platform/DataFolder.h"

#include <cstdlib>

#include "engine/FileIO.h"

namespace platform {

std::string ResolveDataFolder(const std::optional<std::string>& commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("CARDIVO_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/cardivo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/cardivo";
}

bool EnsureDataFolder(const std::string& folder, std::string* error) {
    return engine::fileio::CreateDirectories(folder, error);
}

}  // namespace platform
