#!/usr/bin/env bash
# Starts the game on a virtual X display with the generated resources, lets its window draw the
# start of the intro, has the window write a screenshot and close, and checks the picture is really
# drawn and the run ended cleanly (status 0, saved data written).
#   run_game_window.sh <game> <run folder> <png checker> <lsan suppressions> [frame]
# Exit status 77 (skipped) when Xvfb is not installed.
set -u
# Absolute paths: the game runs in a folder of its own.
game=$(realpath -m "$1")
run=$(realpath -m "$2")
check=$(realpath -m "$3")
suppressions=$(realpath -m "$4")
frame=${5:-120}

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: the window test is skipped"
  exit 77
fi
if [ ! -x "$game" ]; then
  echo "the game binary is missing: $game" >&2
  exit 1
fi
if [ ! -d "$run/app/native/Resources" ]; then
  echo "the run folder has no resources: $run" >&2
  exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/game-window.XXXXXX") || exit 1
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# A run folder of our own: the resources are the generated ones, the saved data is a copy that
# goes away with the test.
mkdir -p "$tmp/run"
ln -s "$run/app" "$tmp/run/app"
if [ -d "$run/data" ]; then
  cp -a "$run/data" "$tmp/run/data"
else
  mkdir "$tmp/run/data"
fi

# Xvfb picks a free display itself and reports its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(tr -dc '0-9' <"$tmp/display")
if [ -z "$display" ]; then
  echo "Xvfb reported no display number" >&2
  exit 1
fi

shot="$tmp/screenshot.png"
touch "$tmp/started"
(
  cd "$tmp/run" || exit 1
  export DISPLAY=":$display"
  export HOME="$tmp/run/data"
  export SDL_VIDEODRIVER=x11
  export SDL_AUDIODRIVER=dummy
  export RUVU_NETSTATUS=unavailable
  export RUVU_SERVICE_SETTINGS="$tmp/no-service.conf"
  export RUVU_SCREENSHOT="$shot"
  export RUVU_SCREENSHOT_FRAME="$frame"
  export RUVU_SCREENSHOT_QUIT=1
  export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
  exec timeout 300 "$game"
) >"$tmp/game.log" 2>&1
status=$?
cat "$tmp/game.log"
if [ "$status" -ne 0 ]; then
  echo "the game ended with status $status" >&2
  exit 1
fi
# The close ended the run the normal way, which writes the saved data (into the test's copy).
if [ ! "$tmp/run/data/UserDefault.xml" -nt "$tmp/started" ]; then
  echo "the saved data was not written when the window closed" >&2
  exit 1
fi
if [ ! -s "$shot" ]; then
  echo "the game wrote no screenshot" >&2
  exit 1
fi
# Developers can keep the picture to look at it.
if [ -n "${RUVU_KEEP_SCREENSHOT:-}" ]; then
  cp "$shot" "$RUVU_KEEP_SCREENSHOT"
fi
# The window opens at 1024 x 600; a quarter of a percent of drawn pixels is far less than the
# title of the intro covers.
"$check" "$shot" 0.0025 1024 600
