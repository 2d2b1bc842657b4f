#!/usr/bin/env bash
# The browser build, run under node, plays the same matches as the native build: for each seed
# the bot's summary is the same, field for field, apart from the wall-clock time.
#   tests/web/same-summary.sh NATIVE_CARDIVO WEB_DIR [SEEDS]
set -euo pipefail
native="$(realpath "$1")"
web="$(realpath "$2")"
seeds="${3:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for seed in $(seq 1 "$seeds"); do
  args=(--headless --bot --json --platform-seed "$seed" --engine-seed "$seed")
  # The program finds its fonts (cardivo.data) beside itself only from its own folder.
  (cd "$web" && node --no-experimental-fetch cardivo.js "${args[@]}") >"$work/web.json"
  "$native" "${args[@]}" >"$work/native.json"
  if ! python3 - "$work/web.json" "$work/native.json" <<'PY'
import json, sys
web, native = (json.load(open(p)) for p in sys.argv[1:])
for summary in (web, native):
    summary.pop("wallSeconds", None)
if web != native:
    for key in sorted(set(web) | set(native)):
        if web.get(key) != native.get(key):
            print(f"  {key}: browser {web.get(key)!r}, native {native.get(key)!r}")
    sys.exit(1)
PY
  then
    echo "seed $seed: the browser build's summary differs"
    failed=$((failed + 1))
  fi
done
echo "web summaries: $((seeds - failed)) passed, $failed failed"
[ "$failed" = 0 ]
