// A game started on a data folder another game holds: the window shows why and closes on its
// control or the back key, with exit status 2; nothing of the folder is touched.
#include "app/FolderInUseNotice.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/sdl/Offscreen.h"
#include "engine/widgets/Text.h"
#include "platform/DataFolder.h"
#include "tests/harness/Harness.h"

namespace {

using namespace std::chrono_literals;

TEST(FolderInUse, TheNoticeShowsTheMessageAndClosesOnItsControlOrTheBackKey) {
    for (bool byBackKey : {false, true}) {
        harness::Headless h;
        int closes = 0;
        h.AddScene(app::kFolderInUseScene,
                   app::FolderInUseNotice("The data folder /x is in use.", [&] { ++closes; }));
        h.Boot(app::kFolderInUseScene);
        h.Frame();
        engine::GameObject* message = engine::GameObject::Find("Message");
        ASSERT_TRUE(message);
        EXPECT_EQ(message->GetComponent<engine::Text>()->text, "The data folder /x is in use.");
        if (byBackKey) {
            h.Back();
        } else {
            h.TapOn(*engine::GameObject::Find("CloseButton"));
        }
        EXPECT_EQ(closes, 1) << (byBackKey ? "back key" : "control");
        if (!byBackKey) {
            std::string error;
            const std::string png = h.dataFolder() + "/notice.png";
            EXPECT_TRUE(engine::sdl::SaveScreenshot(h.engine(), png, &error)) << error;
            EXPECT_GT(std::filesystem::file_size(png), 10000u);  // a painted panel, not a blank
        }
    }
}

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The real window under Xvfb: the second game shows the notice, the player clicks Close.
TEST(FolderInUse, ASecondGameInAWindowShowsTheNoticeAndExitsWithStatusTwo) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    harness::TempFolder folder;
    platform::DataFolderLock holder(folder.path());
    const std::string display = ":" + std::to_string(300 + getpid() % 200);
    pid_t server = fork();
    if (server == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(50ms);
    pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Under the sanitizers the X11 and D-Bus libraries leave allocations at exit that are
        // not ours; the status must stay the game's own.
        setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
        freopen("/dev/null", "w", stderr);
        execl(CARDIVO_BINARY, CARDIVO_BINARY, "--data-dir", folder.path().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string xdo = "DISPLAY=" + display + " xdotool ";
    bool window = std::system(("DISPLAY=" + display +
                               " timeout 60 xdotool search --sync --onlyvisible --name Cardivo "
                               ">/dev/null 2>&1")
                                  .c_str()) == 0;
    // Close sits 330 canvas units below the centre: 165 window pixels at half size. The notice
    // may take a moment to show on a busy machine, so the player clicks until the game is gone.
    int status = -1;
    std::this_thread::sleep_for(300ms);
    const bool waitsForThePlayer = waitpid(game, &status, WNOHANG) == 0;
    for (int i = 0; i < 60 && waitpid(game, &status, WNOHANG) == 0; ++i) {
        std::system((xdo + "mousemove 270 645 sleep 0.1 click 1 >/dev/null 2>&1").c_str());
        std::this_thread::sleep_for(500ms);
    }
    if (!WIFEXITED(status)) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_TRUE(window) << "no window";
    EXPECT_TRUE(waitsForThePlayer) << "the game left before the notice was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "the notice did not close: status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/preferences.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/cardivo.log"));
}

}  // namespace
