#pragma once
// The persistent data folder: --data-dir, else CARDIVO_DATA_DIR, else $XDG_DATA_HOME/cardivo,
// else ~/.local/share/cardivo.
#include <optional>
#include <string>

namespace platform {

std::string ResolveDataFolder(const std::optional<std::string>& commandLine);
// Creates the folder when missing; false (with the reason) when it cannot be made.
bool EnsureDataFolder(const std::string& folder, std::string* error);

}  // namespace platform
