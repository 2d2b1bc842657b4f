#!/usr/bin/env python3
"""The window's start-up and memory against the minimal SDL2 program opened the same way, each
pair run in turn (game, minimal, game, minimal...) under Xvfb, medians printed:

  first frame, software   the game's "first frame shown" against the minimal one's frame
  first frame, GL         the same with the accelerated renderers (--renderer gpu, --gl)
  start to usable menu    the game's "PLAY answers" (--frame-stats) against the minimal
                          program's frame of one text and one button (--menu)
  peak memory, menu       the whole process's peak resident memory with the menu up for
                          --menu-seconds, against the minimal menu kept up as long (--stay)

Each game given runs as a returning player (a data folder made by a first run, removed at the
end); several games (a build before a change and after it) are run in turn with the minimal
program, one column each. A game that does not say "PLAY answers" is timed to its menu's
"No need to rate" instead, marked "*": the menu is then built but its frame not yet drawn.

  python3 bench/window-figures.py [--size WxH] [--runs N] [--menu-seconds S] [--display :N]
                                  [--minimal PATH] [GAME ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, env, marks=(), stop_at=None):
    """({mark: seconds until the first stderr line holding it}, peak KiB). With stop_at, the
    program is ended once that mark is seen."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = {}
    for line in proc.stderr:
        for mark in marks:
            if mark not in seen and mark.encode() in line:
                seen[mark] = time.monotonic() - start
        if stop_at and stop_at in seen and proc.poll() is None:
            proc.terminate()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return seen, usage.ru_maxrss


def start_xvfb(size):
    display = ":%d" % (400 + os.getpid() % 200)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", size + "x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = "/tmp/.X11-unix/X" + display[1:]
    for _ in range(100):
        if os.path.exists(socket):
            return display, server
        time.sleep(0.05)
    server.kill()
    sys.exit("Xvfb did not start")


USABLE, MENU_BUILT, FIRST, PRESENTED = "PLAY answers", "No need to rate", "first frame shown", "presented"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "default")
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--size", default="540x960")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--menu-seconds", type=float, default=30)
    p.add_argument("--display", help="an X server already running, at least --size")
    p.add_argument("--minimal", default=os.path.join(build, "cardivo_minimal_window"))
    p.add_argument("games", nargs="*", default=[os.path.join(build, "cardivo")])
    a = p.parse_args()
    width, height = a.size.split("x")
    server = None
    display = a.display
    if not display:
        display, server = start_xvfb(a.size)
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    env.pop("CARDIVO_RENDERER", None)
    folders = [tempfile.mkdtemp(prefix="cardivo-window-figures-") for _ in a.games]
    try:
        games = [[g, "--data-dir", f, "--window-size", a.size] for g, f in zip(a.games, folders)]
        minimal = [a.minimal, width, height]
        for g in games:
            run(g + ["--renderer", "software", "--seconds", "0"], env)
        software = ["--renderer", "software"]
        figures = [
            ("first frame, software (ms)", software + ["--seconds", "0"], [FIRST], minimal),
            ("first frame, GL (ms)", ["--renderer", "gpu", "--seconds", "0"], [FIRST],
             minimal + ["--gl"]),
            ("start to usable menu (ms)", software + ["--frame-stats", "--seconds", "4"],
             [USABLE, MENU_BUILT], minimal + ["--menu"]),
        ]
        print("%s, %d runs of each in turn, on %s" % (a.size, a.runs, display))
        header = ["game %d" % (i + 1) for i in range(len(games))] + ["minimal"]
        header += ["ratio %d" % (i + 1) for i in range(len(games))]
        print("%-30s" % "figure" + "".join("%11s" % h for h in header))
        for name, flags, marks, reference in figures:
            times = [[] for _ in games]
            proxy = [False for _ in games]
            base = []
            for _ in range(a.runs):
                for i, g in enumerate(games):
                    seen, _ = run(g + flags, env, marks, marks[0] if marks[0] != FIRST else None)
                    found = [m for m in marks if m in seen]
                    if not found:
                        sys.exit("%s: game %d showed none of %s" % (name, i + 1, marks))
                    proxy[i] = proxy[i] or found[0] != marks[0]
                    times[i].append(seen[found[0]] * 1e3)
                seen, _ = run(reference, env, [PRESENTED])
                if PRESENTED not in seen:
                    sys.exit("%s: the minimal program showed no frame" % name)
                base.append(seen[PRESENTED] * 1e3)
            cells = ["%10.1f%s" % (statistics.median(t), "*" if p else " ")
                     for t, p in zip(times, proxy)]
            cells.append("%10.1f " % statistics.median(base))
            cells += ["%10.2f " % statistics.median([x / y for x, y in zip(t, base)])
                      for t in times]
            print("%-30s" % name + "".join(cells))
        seconds = "%g" % a.menu_seconds
        peaks = [[] for _ in games]
        base = []
        for _ in range(max(1, a.runs // 2)):
            for i, g in enumerate(games):
                peaks[i].append(run(g + software + ["--seconds", seconds], env)[1] / 1024)
            base.append(run(minimal + ["--menu", "--stay", seconds], env)[1] / 1024)
        cells = ["%10.1f " % statistics.median(x) for x in peaks]
        cells.append("%10.1f " % statistics.median(base))
        cells += ["%10.2f " % (statistics.median(x) / statistics.median(base)) for x in peaks]
        print("%-30s" % ("peak memory, menu %ss (MiB)" % seconds) + "".join(cells))
    finally:
        for f in folders:
            shutil.rmtree(f, ignore_errors=True)
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
