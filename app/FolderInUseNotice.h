#pragma once
// What a game started on a data folder that another game holds shows in its window: the
// reason, naming the folder, and a control to close. Nothing of the folder is touched.
#include <functional>
#include <string>

#include "engine/Scene.h"

namespace engine::sdl {
class SdlBackend;
}

namespace app {

inline constexpr const char* kFolderInUseScene = "FolderInUse";

// The notice's scene; `close` runs when the player presses its control or the back key.
engine::SceneBuilder FolderInUseNotice(std::string message, std::function<void()> close);

// Shows the notice in the backend's window until the player closes it or the window.
void ShowFolderInUse(engine::sdl::SdlBackend& backend, const std::string& message);

}  // namespace app
