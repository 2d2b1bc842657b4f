#pragma once
// The game's browser build served at /play/ from a folder (scripts/web's build/web): the page
// needs cross-origin isolation for its threads, the right types for the browser to compile the
// program as it arrives, gzip where the browser asks for it, and validation on each load so a
// new build is picked up at once while an unchanged one is not sent again.
#include <filesystem>

#include "services/Http.h"

namespace services {

void ServeWebPage(HttpRouter& routes, const std::filesystem::path& root);

}  // namespace services
