#!/usr/bin/env bash
# Makes the held records, what the game and the services say of them, and the key frames'
# digests again with the game built in BUILD (default build/default). Only for a deliberate
# change of play or of looks: see README.md beside this.
#   bash tests/held/renew.sh [BUILD] [--outcomes-only]
# --outcomes-only keeps the .rec files and writes only their .replay.json and .verify.json (and
# the digests). The window record is never made here: see README.md.
set -euo pipefail
cd "$(dirname "$0")"
data=$PWD
build=$data/../../build/default outcomes_only=0
for a in "$@"; do
    case $a in
        --outcomes-only) outcomes_only=1 ;;
        /*) build=$a ;;
        *) build=$OLDPWD/$a ;;  # as given, from where this was started
    esac
done
game=$build/cardivo services=$build/cardivo-services
[ -x "$game" ] && [ -x "$services" ] || { echo "no cardivo and cardivo-services in $build"; exit 2; }

cd "$data/records"
if [ $outcomes_only = 0 ]; then
    record() {  # NAME, then the game's arguments
        local name=$1
        shift
        rm -f "$name.rec"
        "$game" --headless --json "$@" --match-record "$name.rec" >/dev/null
    }
    record bot-seed7 --bot --platform-seed 7 --engine-seed 11
    record bot-seed1234 --bot --platform-seed 1234 --engine-seed 99
    record bot-frame-time --bot --platform-seed 5 --engine-seed 8 --frame-time 0.025
    record bot-first-run --bot --first-run --platform-seed 42 --engine-seed 5
    record bot-landscape --bot --landscape --platform-seed 77 --engine-seed 3
    record script-seed7 --script play.txt --platform-seed 7 --engine-seed 11
    record never-reported --script never-reported.txt --platform-seed 3 --engine-seed 4
fi
for rec in *.rec; do
    name=${rec%.rec}
    # wallSeconds is the wall clock's time for the replay: the one figure that is not the game's.
    "$game" --headless --replay "$rec" --json | sed -E 's/"wallSeconds":[^,}]*,?//' >"$name.replay.json"
    "$services" --verify "$rec" >"$name.verify.json" || [ $? = 1 ]  # 1: refused, as it may be
done

# Key frames: SHA-256 of each screenshot's pixels as RGBA bytes, row after row (ffmpeg decodes
# the PNG here; the test decodes it with SDL_image, so the two decoders check each other).
cd "$data/keyframes"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
: >digests.txt
while read -r name args; do
    case $name in '' | '#'*) continue ;; esac
    # shellcheck disable=SC2086  # the arguments are words, as the test splits them
    "$game" $args --screenshot "$shots/$name.png" </dev/null >/dev/null
    digest=$(ffmpeg -nostdin -v error -i "$shots/$name.png" -f rawvideo -pix_fmt rgba - | sha256sum)
    echo "${digest%% *}  $name" >>digests.txt
done <frames.txt
echo "renewed in $data"
