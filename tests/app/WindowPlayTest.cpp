// The game in a real window under Xvfb, played with synthetic mouse input from outside the
// process (xdotool): start a match from the menu, turn cards and drag them onto lanes, end the
// match and report the score, which the tournament then holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"
#include "tests/harness/XServer.h"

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

// Window pixels of a canvas point: the canvas fits its 1080 x 1920 units into a tall window (a
// 540 x 960 window shows it at half size) and 1920 x 1080 into a wide one, origin at the centre,
// y up.
struct WindowPoint {
    int x, y;
};
WindowPoint PixelOf(float canvasX, float canvasY, int width = 540, int height = 960) {
    const bool wide = width > height;
    const float scale =
        std::min(width / (wide ? 1920.0f : 1080.0f), height / (wide ? 1080.0f : 1920.0f));
    return {static_cast<int>(width / 2.0f + canvasX * scale),
            static_cast<int>(height / 2.0f - canvasY * scale)};
}
std::string At(float canvasX, float canvasY, int width = 540, int height = 960) {
    const WindowPoint p = PixelOf(canvasX, canvasY, width, height);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

struct Display {
    std::string name;
    Child server;
    std::string xdo(const std::string& command) const {
        return "DISPLAY=" + name + " xdotool " + command + " >/dev/null 2>&1";
    }
    bool Do(const std::string& command) const { return std::system(xdo(command).c_str()) == 0; }
    void Click(float x, float y, int width = 540, int height = 960) const {
        Do("mousemove " + At(x, y, width, height) + " sleep 0.05 click 1");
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

// The X server's own picture of its screen, as Xvfb keeps it in a file (-fbdir): an XWD image,
// a big-endian header then the pixels.
struct ScreenFile {
    std::string bytes;
    uint32_t Field(int i) const {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    // Calls f(r, g, b) for each pixel of a square around a point.
    template <class F>
    void ForEachAround(WindowPoint p, int half, F f) const {
        const uint32_t header = Field(0), width = Field(4), height = Field(5);
        const uint32_t lsbFirst = Field(7) == 0, perLine = Field(12), colours = Field(19);
        const uint32_t masks[3] = {Field(14), Field(15), Field(16)};
        const size_t pixels = header + 12 * size_t(colours);
        for (int y = std::max(0, p.y - half); y < std::min<int>(int(height), p.y + half); ++y)
            for (int x = std::max(0, p.x - half); x < std::min<int>(int(width), p.x + half); ++x) {
                const size_t at = pixels + size_t(y) * perLine + size_t(x) * 4;
                if (at + 4 > bytes.size()) continue;
                const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
                const uint32_t v = lsbFirst ? (b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24)
                                            : (uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
                double c[3];
                for (int i = 0; i < 3; ++i)
                    c[i] = double((v & masks[i]) >> __builtin_ctz(masks[i]));
                f(c[0], c[1], c[2]);
            }
    }
    std::array<double, 3> MeanAround(WindowPoint p, int half) const {
        std::array<double, 3> mean{};
        int n = 0;
        ForEachAround(p, half, [&](double r, double g, double b) {
            mean[0] += r, mean[1] += g, mean[2] += b, ++n;
        });
        for (double& m : mean) m = n ? m / n : 0;
        return mean;
    }
    // The share of the pixels around a point that are near white (a card's face).
    double WhiteShare(WindowPoint p, int half) const {
        int n = 0, white = 0;
        ForEachAround(p, half, [&](double r, double g, double b) {
            white += r > 220 && g > 220 && b > 210, ++n;
        });
        return n ? double(white) / n : 0;
    }
};

ScreenFile ReadScreen(const std::string& folder) {
    std::ifstream in(folder + "/Xvfb_screen0", std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return {data.str()};
}

// The verified scores the services' store holds.
std::vector<int> StoredScores(const std::string& database) {
    std::vector<int> scores;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT score FROM entries WHERE score IS NOT NULL", -1, &select,
                           nullptr);
        while (select && sqlite3_step(select) == SQLITE_ROW)
            scores.push_back(sqlite3_column_int(select, 0));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return scores;
}

// The final score the game reported, as its log has it; -1 for none.
int ShownReport(const std::string& log) {
    const std::string line = "Resporting final Score - ";
    const size_t at = log.find(line);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + line.size());
}

TEST(WindowPlay, AMatchPlayedWithTheMouseInAWindowEndsWithAReportedScore) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    harness::TempFolder folder;
    Display display;
    display.name = ":" + std::to_string(70 + getpid() % 200);
    display.server.pid =
        Spawn({"Xvfb", display.name, "-screen", "0", "540x960x24", "-nolisten", "tcp"});
    // Until the server answers: a socket left by an earlier server of that number is there
    // before this one listens.
    for (int i = 0; i < 100 && !display.Do("getmouselocation"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(display.Do("getmouselocation")) << "Xvfb did not start";

    Child game{Spawn({CARDIVO_BINARY, "--data-dir", folder.path()},
                     {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"})};
    const std::string log = folder.path() + "/cardivo.log";
    ASSERT_TRUE(display.Do("search --sync --onlyvisible --name Cardivo")) << "no window";
    ASSERT_TRUE(harness::WaitForText(log, "No need to rate", 30s)) << "the menu did not start";
    std::this_thread::sleep_for(300ms);

    display.Click(0, -250);  // PLAY
    ASSERT_TRUE(harness::WaitForText(log, "Name: asked before the first match", 30s))
        << harness::ReadText(log);
    std::this_thread::sleep_for(300ms);
    display.Click(-250, -170);  // SKIP: the made-up name
    ASSERT_TRUE(harness::WaitForText(log, "Show Tutorial Screen First Time", 30s)) << harness::ReadText(log);
    std::this_thread::sleep_for(300ms);
    for (int page = 0; page < 3; ++page) display.Click(0, -380);  // NEXT, NEXT, GOT IT: the deal
    ASSERT_TRUE(harness::WaitForText(log, "Local seed ", 30s)) << harness::ReadText(log);
    std::this_thread::sleep_for(600ms);  // the deal glides into the stock
    for (float laneX : {-320.0f, 0.0f, 320.0f}) {
        display.Click(-320, -650);                   // turn the stock's top card
        display.Drag(0, -650, laneX, 560 - 725);     // lift it from the waste towards the lane
    }
    display.Click(380, 750);  // END
    std::this_thread::sleep_for(300ms);
    display.Click(200, -160);  // and the question's END
    ASSERT_TRUE(harness::WaitForText(log, "Win Popup", 30s)) << harness::ReadText(log);
    std::this_thread::sleep_for(500ms);
    display.Click(0, -360);  // REPORT SCORE
    // The match was the game's own services' tournament: they replayed its record and hold
    // the score, and the results screen has the player's rank.
    EXPECT_TRUE(harness::WaitForText(log, " is accepted, rank 1 of 1", 60s)) << harness::ReadText(log);
    EXPECT_EQ(StoredScores(folder.path() + "/services/services.sqlite"),
              std::vector<int>{ShownReport(harness::ReadText(log))});
    // A new player's first daily bonus waits for the report: it opens over the results.
    ASSERT_TRUE(harness::WaitForText(log, "Daily bonus: a bonus is due", 30s)) << harness::ReadText(log);
    std::this_thread::sleep_for(300ms);
    display.Click(0, -580);  // CLAIM
    EXPECT_TRUE(harness::WaitForText(log, "SFX - COINS SHOWER", 30s)) << harness::ReadText(log);
    std::string text = harness::ReadText(log);
    EXPECT_LT(text.find("Resporting final Score - "), text.find("Daily bonus: a bonus is due"));
    EXPECT_NE(text.find("Correct Step"), std::string::npos) << "a drag placed a card";
    EXPECT_NE(text.find("Resporting final Score - "), std::string::npos);
}

}  // namespace

namespace {

// What the screen shows where the layout puts a face-up card, the stock's back and the felt.
struct Looks {
    bool white, blue, felt;
    std::array<double, 3> mean;
};
Looks LooksAt(const ScreenFile& screen, WindowPoint p) {
    const auto m = screen.MeanAround(p, 6);
    // A face's pips may lie under the point: most of the square round it is white all the same.
    return {screen.WhiteShare(p, 14) > 0.4, m[2] > m[0] + 60 && m[2] > m[1] + 30,
            m[1] > m[0] + 30 && m[1] > m[2], m};
}
std::ostream& operator<<(std::ostream& out, const Looks& l) {
    return out << " (mean " << l.mean[0] << ", " << l.mean[1] << ", " << l.mean[2] << ")";
}

// Where the window lies on the X screen and how large it is, as the X server has it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    // The screen pixel of a canvas point.
    WindowPoint Of(float canvasX, float canvasY) const {
        const WindowPoint p = PixelOf(canvasX, canvasY, width, height);
        return {x + p.x, y + p.y};
    }
};
Geometry WindowGeometry(const Display& display) {
    const std::string out = harness::CommandOutput("DISPLAY=" + display.name +
                                        " xdotool search --name Cardivo getwindowgeometry 2>/dev/null");
    Geometry g;
    const size_t position = out.find("Position: "), size = out.find("Geometry: ");
    if (position != std::string::npos) std::sscanf(out.c_str() + position, "Position: %d,%d", &g.x, &g.y);
    if (size != std::string::npos) std::sscanf(out.c_str() + size, "Geometry: %dx%d", &g.width, &g.height);
    return g;
}

void ClickAt(const Display& display, const Geometry& g, float canvasX, float canvasY) {
    const WindowPoint p = g.Of(canvasX, canvasY);
    display.Do("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.05 click 1");
    std::this_thread::sleep_for(250ms);
}

}  // namespace

// The orientation switch turns the real window (540 x 960 to 960 x 540 and back) mid-match, and
// what the X server shows afterwards is the table laid out for the new shape: the placed card on
// its lane, the stock where the layout puts it, felt where they were before.
TEST(WindowPlay, TheOrientationSwitchTurnsTheWindowAndTheTableIsDrawnWhereThePilesAre) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    harness::TempFolder folder, screenFolder;
    Display display;
    display.name = ":" + std::to_string(270 + getpid() % 200);
    // Square, so that the window fits in either shape.
    display.server.pid = Spawn({"Xvfb", display.name, "-screen", "0", "960x960x24", "-fbdir",
                                screenFolder.path(), "-nolisten", "tcp"});
    // Until the server answers: a socket left by an earlier server of that number is there
    // before this one listens.
    for (int i = 0; i < 100 && !display.Do("getmouselocation"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(display.Do("getmouselocation")) << "Xvfb did not start";
    {
        // A returning player: PLAY deals at once, with no name asked and no tutorial over the
        // table.
        std::ofstream prefs(folder.path() + "/preferences.txt");
        prefs << "i\tfirst_time\t1\ni\tIGT\t1\ni\tNameAsked\t1\n";
    }

    // A fixed deal whose first card (the two of clubs) shows white where its middle is.
    Child game{Spawn({CARDIVO_BINARY, "--data-dir", folder.path(), "--platform-seed", "2",
                      "--engine-seed", "1"},
                     {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"})};
    const std::string log = folder.path() + "/cardivo.log";
    ASSERT_TRUE(display.Do("search --sync --onlyvisible --name Cardivo")) << "no window";
    ASSERT_TRUE(harness::WaitForText(log, "No need to rate", 30s)) << "the menu did not start";
    std::this_thread::sleep_for(300ms);
    Geometry g = WindowGeometry(display);
    ASSERT_EQ(std::pair(g.width, g.height), std::pair(540, 960));
    ClickAt(display, g, 0, -250);  // PLAY
    ASSERT_TRUE(harness::WaitForText(log, "Local seed ", 30s)) << harness::ReadText(log);
    // Waits (bounded) until the screen shows the stock's back at a point: a slow build draws
    // its first frame in a new shape a while after the turn.
    auto waitForStockAt = [&](WindowPoint p) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!LooksAt(ReadScreen(screenFolder.path()), p).blue &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(100ms);
        std::this_thread::sleep_for(300ms);
    };
    // The platform's cover and the splash go; the dealt stock shows in its place.
    waitForStockAt(g.Of(-320, -650 + 110));
    std::this_thread::sleep_for(200ms);
    ClickAt(display, g, -320, -650);  // turn the stock's top card
    {
        const WindowPoint from = g.Of(0, -650), to = g.Of(-320, 560 - 725);
        std::string steps = "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                            " sleep 0.05 mousedown 1";
        for (int i = 1; i <= 6; ++i)
            steps += " sleep 0.03 mousemove " + std::to_string(from.x + (to.x - from.x) * i / 6) +
                     " " + std::to_string(from.y + (to.y - from.y) * i / 6);
        display.Do(steps + " sleep 0.05 mouseup 1");  // onto the first lane
    }
    ASSERT_TRUE(harness::WaitForText(log, "Correct Step", 10s)) << harness::ReadText(log);
    std::this_thread::sleep_for(800ms);

    // Portrait: the card on lane 1 (its middle 168 under the lane's top), the stock's back
    // (above the emblem in its middle).
    const float cardMiddle = 560 - 168;
    ScreenFile screen = ReadScreen(screenFolder.path());
    EXPECT_TRUE(LooksAt(screen, g.Of(-320, cardMiddle)).white) << "the placed card" << LooksAt(screen, g.Of(-320, cardMiddle));
    EXPECT_TRUE(LooksAt(screen, g.Of(-320, -650 + 110)).blue) << "the stock" << LooksAt(screen, g.Of(-320, -650 + 110));

    // Settings from the in-game menu, then the orientation switch (the panel closes itself).
    auto count = [&](const std::string& line) {
        const std::string text = harness::ReadText(log);
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    auto waitForMore = [&](const std::string& line, size_t before) {
        const auto limit = std::chrono::steady_clock::now() + 15s;
        while (count(line) <= before && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(50ms);
    };
    // SETTINGS and the orientation switch lie where the menu and the panel put them in each
    // shape.
    auto pressSwitch = [&](bool turns) {
        const bool wide = g.width > g.height;
        const size_t menus = count("Menu.Main"), scales = count("Screen scale factor");
        display.Do("key Escape");
        waitForMore("Menu.Main", menus);
        std::this_thread::sleep_for(400ms);  // the panel slides in
        if (wide) {
            ClickAt(display, g, -195, 200);
        } else {
            ClickAt(display, g, 195, 250);
        }
        std::this_thread::sleep_for(400ms);
        if (wide) {
            ClickAt(display, g, 450, 270 - 132);
        } else {
            ClickAt(display, g, 0, -168);
        }
        if (turns) waitForMore("Screen scale factor", scales);
        std::this_thread::sleep_for(400ms);  // a frame or two in the new shape
        // The settings stay open after the switch: back to the menu, and back to the table.
        display.Do("key Escape");
        std::this_thread::sleep_for(300ms);
        display.Do("key Escape");
        std::this_thread::sleep_for(300ms);
        g = WindowGeometry(display);
    };
    pressSwitch(true);
    EXPECT_EQ(std::pair(g.width, g.height), std::pair(960, 540)) << "the window turns";
    waitForStockAt(g.Of(-720, 170 + 110 * 0.8f));
    screen = ReadScreen(screenFolder.path());
    // Landscape, on the 1920 x 1080 canvas: lane 1 at x -310 with its top at 400 and cards 0.8
    // of their portrait size; the stock at (-720, 170); between the stock and the lanes, felt.
    EXPECT_TRUE(LooksAt(screen, g.Of(-310, 400 - 168 * 0.8f)).white)
        << "the placed card follows its lane" << LooksAt(screen, g.Of(-310, 400 - 168 * 0.8f));
    EXPECT_TRUE(LooksAt(screen, g.Of(-720, 170 + 110 * 0.8f)).blue)
        << "the stock" << LooksAt(screen, g.Of(-720, 170 + 110 * 0.8f));
    EXPECT_TRUE(LooksAt(screen, g.Of(-515, 170)).felt)
        << "nothing left behind" << LooksAt(screen, g.Of(-515, 170));
    // The reference turns with the window, so a unit keeps its size on the screen.
    EXPECT_NE(harness::ReadText(log).find("Screen scale factor 0.500000"), std::string::npos) << "the canvas";

    pressSwitch(false);  // to autorotation: on a desktop only the label changes
    EXPECT_EQ(std::pair(g.width, g.height), std::pair(960, 540));
    pressSwitch(true);  // back to portrait
    EXPECT_EQ(std::pair(g.width, g.height), std::pair(540, 960)) << "and turns back";
    waitForStockAt(g.Of(-320, -650 + 110));
    screen = ReadScreen(screenFolder.path());
    EXPECT_TRUE(LooksAt(screen, g.Of(-320, cardMiddle)).white) << "the card back on its lane" << LooksAt(screen, g.Of(-320, cardMiddle));
    EXPECT_TRUE(LooksAt(screen, g.Of(-320, -650 + 110)).blue) << "the stock back in its place" << LooksAt(screen, g.Of(-320, -650 + 110));
    EXPECT_NE(harness::ReadText(log).find("Screen scale factor 0.500000"), std::string::npos);
}
