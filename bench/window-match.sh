#!/bin/bash
# A whole match in a 1080 x 1920 window with the software renderer under Xvfb, played with
# xdotool (turn the stock, drag the card to a lane, round the three lanes) until the finish
# popup shows, then the score reported; the game's --frame-stats figures are printed at the end.
# A fresh data folder is a first run (the tutorial; the daily bonus after the report); give
# one with --data-dir to play again as a returning player. With --landscape the window is
# 1920 x 1080 and the cards are played with the keys (Space turns, 1-3 lay on a lane);
# --size WxH gives another portrait window (540x960, the default window, say). The game's peak
# memory through the match is printed with the score. --display uses an X server already
# running (at least the window's size) instead of starting one.
#   bash bench/window-match.sh [--landscape | --size WxH] [--display :N] [--data-dir DIR]
#                              [path/to/cardivo]
set -euo pipefail
folder="" keep=0 landscape=0 size=1080x1920 display=""
while [ $# -gt 0 ]; do
    case "$1" in
        --landscape) landscape=1 size=1920x1080; shift ;;
        --size) size=$2; shift 2 ;;
        --display) display=$2; shift 2 ;;
        --data-dir) folder=$2 keep=1; mkdir -p "$folder"; shift 2 ;;
        *) break ;;
    esac
done
flags=()
[ $landscape = 1 ] && flags=(--landscape)
game=${1:-build/default/cardivo}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool"; exit 2; }
[ -n "$folder" ] || folder=$(mktemp -d)
server=""
if [ -z "$display" ]; then
    display=":$((400 + $$ % 200))"
    Xvfb "$display" -screen 0 ${size}x24 -nolisten tcp >/dev/null 2>&1 &
    server=$!
fi
trap '[ -z "$server" ] || kill $server 2>/dev/null; [ $keep = 1 ] || rm -rf "$folder"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --data-dir "$folder" --window-size $size "${flags[@]}" \
    --renderer software --frame-stats --seconds 240 2>"$folder/stderr" >/dev/null &
pid=$!
log="$folder/cardivo.log"
lines=0  # a returning run's log goes on from the last one's
[ -f "$log" ] && lines=$(wc -l <"$log")
seen() { tail -n +$((lines + 1)) "$log" 2>/dev/null | grep -q "$1"; }
wait_for() {  # a line in the game's log, within $2 seconds
    for _ in $(seq $(( $2 * 10 ))); do seen "$1" && return 0; sleep 0.1; done
    echo "not seen: $1"; return 1
}
# Canvas units from the centre, y up. The canvas turns with the window and keeps its reference
# (1080 x 1920, or turned) within it: a unit is `scale` thousandths of a window pixel.
width=${size%x*} height=${size#*x}
long=$(( width > height ? width : height ))
scale=$(( long * 1000 / 1920 ))
at() { echo "$((width / 2 + $1 * scale / 1000)) $((height / 2 - $2 * scale / 1000))"; }
click() { xdotool mousemove $(at "$1" "$2") sleep 0.05 click 1; sleep 0.25; }
drag() {
    local steps="mousemove $(at "$1" "$2") sleep 0.05 mousedown 1" i
    for i in 1 2 3 4 5 6; do
        steps+=" sleep 0.03 mousemove $(at $(( $1 + ($3 - $1) * i / 6 )) $(( $2 + ($4 - $2) * i / 6 )))"
    done
    xdotool $steps sleep 0.05 mouseup 1
    sleep 0.3
}
wait_for "No need to rate" 30
sleep 0.3
if [ $landscape = 1 ]; then click 440 212; else click 0 -250; fi   # PLAY (beside the title)
wait_for "LoadGameData End" 30
wait_for "Load End" 10                        # the start-up cover has gone: the table shows
sleep 0.3
if seen "Show Tutorial Screen First Time"; then
    # NEXT, NEXT, GOT IT: the deal. In landscape the button stands right of the pages.
    for _ in 1 2 3; do
        if [ $landscape = 1 ]; then click 480 0; else click 0 -380; fi
    done
fi
wait_for "Local seed " 30
sleep 0.6
lane=0
while ! seen "Win Popup"; do
    if [ $landscape = 1 ]; then
        xdotool key space; sleep 0.25; xdotool key $((lane % 3 + 1)); sleep 0.3
    else
        click -320 -650                       # turn the stock's top card
        drag 0 -650 $(( (lane % 3 - 1) * 320 )) -165   # and lay it on a lane
    fi
    lane=$((lane + 1))
    kill -0 $pid 2>/dev/null || break
done
sleep 1
click 0 -360                                  # REPORT SCORE
sleep 2
if seen "a bonus is due"; then               # CLAIM, over the results
    if [ $landscape = 1 ]; then click 0 -390; else click 0 -580; fi
    sleep 0.5
fi
peak=$(awk '/^VmHWM/ { printf "%.1f MiB", $2 / 1024 }' /proc/$pid/status 2>/dev/null || echo "unknown")
kill -TERM $pid 2>/dev/null || true
wait $pid || true
new=$(tail -n +$((lines + 1)) "$log")
# Counted from the drops' log lines: a card laid with a key logs none, so landscape reads 0.
echo "placed $(grep -c "Correct Step" <<<"$new") cards; $(grep -m1 -o "Resporting final Score - .*" <<<"$new" || echo "no score reported"); peak memory $peak"
grep -A7 "frame stats" "$folder/stderr"
