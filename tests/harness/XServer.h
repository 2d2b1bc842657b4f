#pragma once
// The real window in tests: a private X server (Xvfb, on a display number it picks itself, so
// tests running side by side never meet), programs started on it, and a player's hand on it
// through xdotool. Window pixels of canvas points assume the window fills the screen.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace harness {

bool OnPath(const char* tool);

// A child process, stopped (SIGTERM, then SIGKILL) when this goes, whatever way a test ends.
class ChildProcess {
public:
    // `env` entries are NAME=VALUE, added to this process's environment; output goes nowhere.
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t pid() const { return pid_; }
    // Asks it to end and waits (bounded); its exit status, -1 when it had to be killed.
    int Stop();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

class XServer {
public:
    XServer(int width = 540, int height = 960);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // False when Xvfb did not start (then `name` is empty).
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    // The environment a program needs to open its window here with SDL.
    std::vector<std::string> WindowEnvironment() const;

    // Runs xdotool with these arguments on this display (for a minute at most); true when it
    // succeeded.
    bool Do(const std::string& xdotoolArgs) const;
    // "X Y": the window pixel of a canvas point (1080 x 1920 units fitted to the screen, origin
    // at the centre, y up).
    std::string At(float canvasX, float canvasY) const;

private:
    int width_, height_;
    std::string name_;
    pid_t server_ = -1;
};

std::string ReadText(const std::string& path);
// Waits (bounded) until the file holds the text; a log is written line by line.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit);

}  // namespace harness
