// The game in a real window under Xvfb, played with synthetic mouse input from outside the
// process (xdotool): start a match from the menu, turn cards and drag them onto lanes, end the
// match and report the score, which the tournament then holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/Harness.h"

namespace {

using namespace std::chrono_literals;

bool OnPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A child process that is stopped whatever way the test ends.
struct Child {
    pid_t pid = 0;
    ~Child() { Stop(pid); }
};

// Window pixels of a canvas point: the 540 x 960 window shows the 1080 x 1920 canvas at half
// size, origin at the centre, y up.
std::string At(float canvasX, float canvasY) {
    return std::to_string(static_cast<int>(270 + canvasX / 2)) + " " +
           std::to_string(static_cast<int>(480 - canvasY / 2));
}

struct Display {
    std::string name;
    Child server;
    std::string xdo(const std::string& command) const {
        return "DISPLAY=" + name + " xdotool " + command + " >/dev/null 2>&1";
    }
    bool Do(const std::string& command) const { return std::system(xdo(command).c_str()) == 0; }
    void Click(float x, float y) const {
        Do("mousemove " + At(x, y) + " sleep 0.05 click 1");
        std::this_thread::sleep_for(250ms);
    }
    void Drag(float fromX, float fromY, float toX, float toY) const {
        std::string steps = "mousemove " + At(fromX, fromY) + " sleep 0.05 mousedown 1";
        for (int i = 1; i <= 6; ++i) {
            float t = i / 6.0f;
            steps += " sleep 0.03 mousemove " + At(fromX + (toX - fromX) * t, fromY + (toY - fromY) * t);
        }
        Do(steps + " sleep 0.05 mouseup 1");
        std::this_thread::sleep_for(300ms);
    }
};

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) until the game's log holds the line; the game writes it line by line.
bool WaitForLog(const std::string& log, const std::string& line, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (Read(log).find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

int ReportsIn(const std::string& store) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM reports", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

TEST(WindowPlay, AMatchPlayedWithTheMouseInAWindowEndsWithAReportedScore) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    harness::TempFolder folder;
    Display display;
    display.name = ":" + std::to_string(70 + getpid() % 200);
    display.server.pid =
        Spawn({"Xvfb", display.name, "-screen", "0", "540x960x24", "-nolisten", "tcp"});
    std::string socket = "/tmp/.X11-unix/X" + display.name.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";

    Child game{Spawn({CARDIVO_BINARY, "--data-dir", folder.path()},
                     {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"})};
    const std::string log = folder.path() + "/cardivo.log";
    ASSERT_TRUE(display.Do("search --sync --onlyvisible --name Cardivo")) << "no window";
    ASSERT_TRUE(WaitForLog(log, "No need to rate", 30s)) << "the menu did not start";
    std::this_thread::sleep_for(300ms);

    display.Click(0, -250);  // PLAY
    ASSERT_TRUE(WaitForLog(log, "Show Tutorial Screen First Time", 30s)) << Read(log);
    std::this_thread::sleep_for(300ms);
    for (int page = 0; page < 3; ++page) display.Click(0, -380);  // NEXT, NEXT, GOT IT: the deal
    ASSERT_TRUE(WaitForLog(log, "Local seed ", 30s)) << Read(log);
    std::this_thread::sleep_for(600ms);  // the deal glides into the stock
    for (float laneX : {-320.0f, 0.0f, 320.0f}) {
        display.Click(-320, -650);                   // turn the stock's top card
        display.Drag(0, -650, laneX, 560 - 725);     // lift it from the waste towards the lane
    }
    display.Click(380, 750);  // END
    ASSERT_TRUE(WaitForLog(log, "Win Popup", 30s)) << Read(log);
    std::this_thread::sleep_for(500ms);
    display.Click(0, -360);  // REPORT SCORE
    std::string store = folder.path() + "/tournament.sqlite";
    int reports = 0;
    for (int i = 0; i < 300 && reports < 1; ++i) {
        std::this_thread::sleep_for(100ms);
        reports = ReportsIn(store);
    }
    EXPECT_EQ(reports, 1);
    std::string text = Read(log);
    EXPECT_NE(text.find("Correct Step"), std::string::npos) << "a drag placed a card";
    EXPECT_NE(text.find("Resporting final Score - "), std::string::npos);
}

}  // namespace
