/*
 * Builds a one-panel scene with a message and a close control, and runs it in a window loop of its
 * own. The button and the back key both call the same callback; in ShowFolderInUse that callback
 * sets a flag which the loop polls, so the function returns only after the loop has ended.
 */
#include "app/FolderInUseNotice.h"

#include "assets/Theme.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/WindowLoop.h"
#include "scenes/SceneKit.h"

namespace app {

namespace {
// The back key closes the notice as its control does.
class CloseOnBack : public engine::ComponentOf<CloseOnBack> {
public:
    std::function<void()> close;

protected:
    void Update() override {
        // An unset callback is skipped, because calling an empty std::function would throw.
        if (engine::Input::GetBackKeyDown() && close) close();
    }
};
}  // namespace

engine::SceneBuilder FolderInUseNotice(std::string message, std::function<void()> close) {
    // The builder owns its message and callback, since it runs when the scene is loaded, after
    // this function has returned.
    return [message = std::move(message), close = std::move(close)](engine::Scene&) {
        engine::GameObject* root = scenes::FullScreen("FolderInUse", nullptr);
        scenes::AddImage(root, theme::kTable, false);
        root->AddComponent<CloseOnBack>()->close = close;
        engine::GameObject* panel = scenes::Node("Panel", root, {0, 0}, {940, 900});
        scenes::AddPanel(panel);
        engine::GameObject* title = scenes::Node("Title", panel, {0, 320}, {840, 110});
        scenes::AddText(title, "Cardivo is already running", 60, theme::kGold)->bold = true;
        engine::GameObject* body = scenes::Node("Message", panel, {0, 20}, {840, 460});
        scenes::AddText(body, message, 38, theme::kLabel);
        scenes::LabelledButton("CloseButton", panel, {0, -330}, {420, 130}, "Close",
                               theme::kStay)
            ->onClick += close;
    };
}

void ShowFolderInUse(engine::sdl::SdlBackend& backend, const std::string& message) {
    // No data folder: this engine keeps nothing, so it cannot spoil the other game's files.
    engine::Engine engine(backend, engine::EngineConfig{});
    // The scene's callback and keepRunning both hold this local by reference, which works because
    // the loop runs inside this function.
    bool closed = false;
    engine.RegisterScene(kFolderInUseScene, FolderInUseNotice(message, [&] { closed = true; }));
    engine.LoadSceneNow(kFolderInUseScene);
    engine::sdl::WindowLoopOptions options;
    options.keepRunning = [&] { return !closed; };
    engine::sdl::RunWindowLoop(engine, backend, options);
}

}  // namespace app
