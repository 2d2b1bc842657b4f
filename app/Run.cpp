#include "app/Run.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "platform/DataFolder.h"
#include "presentation/Technical.h"

namespace app {

namespace {
constexpr double kDefaultHeadlessSeconds = 3;

// Until the menu and game scenes exist, the program boots a bare scene with the toolbox in it.
void BuildStartScene(engine::Scene&) {
    engine::GameObject::Create("Technical")->AddComponent<Technical>();
}
}  // namespace

int Run(const Options& options) {
    std::string folder = platform::ResolveDataFolder(options.dataDir);
    std::string error;
    if (!platform::EnsureDataFolder(folder, &error)) {
        std::fprintf(stderr, "cardivo: %s\n", error.c_str());
        return 1;
    }
    engine::Log::SetFile(folder + "/cardivo.log");
    engine::Log::SetConsoleLevel(options.headless ? engine::LogLevel::Warning
                                                  : engine::LogLevel::Info);
    if (!options.headless)
        engine::Log::Warning("No window backend yet: running headless");

    engine::Vector2 screen = options.landscape ? engine::Vector2{1920, 1080}
                                               : engine::Vector2{1080, 1920};
    engine::HeadlessBackend backend(screen);
    engine::EngineConfig config;
    config.dataFolder = folder;
    if (options.landscape) config.referenceResolution = {1920, 1080};
    engine::Engine engine(backend, config);
    engine.RegisterScene("start", BuildStartScene);
    engine.LoadSceneNow("start");

    double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    auto frames = static_cast<long>(std::ceil(seconds / options.frameTime - 1e-9));
    for (long i = 0; i < frames && !backend.quitRequested(); ++i)
        engine.Step(static_cast<float>(options.frameTime));
    std::printf("cardivo: ran %llu frames (%.2f s of game time) headless; data in %s\n",
                static_cast<unsigned long long>(engine.frameCount()), engine.time(),
                folder.c_str());
    engine::Log::Flush();
    return 0;
}

}  // namespace app
