#!/usr/bin/env bash
# Runs the game with no display (SDL's dummy video and audio drivers) for some seconds, then asks it
# to quit the way a desktop does (SIGINT, which SDL turns into a quit event), and checks that it
# ended normally (status 0, saved data written) and made no memory error. (How far it gets in that
# time depends on the machine: under valgrind on a busy one the intro may still be running.)
#   run_game_headless.sh <game> <run folder> valgrind|sanitizer <lsan suppressions> [seconds]
set -u
game=$(realpath -m "$1")
run=$(realpath -m "$2")
checker=$3
suppressions=$(realpath -m "$4")
seconds=${5:-10}

if [ ! -x "$game" ]; then
  echo "the game binary is missing: $game" >&2
  exit 1
fi
if [ ! -d "$run/app/native/Resources" ]; then
  echo "the run folder has no resources: $run" >&2
  exit 1
fi
launcher=()
case "$checker" in
  valgrind)
    if ! command -v valgrind >/dev/null 2>&1; then
      echo "valgrind is not installed (scripts/packages.txt lists it)" >&2
      exit 1
    fi
    launcher=(valgrind --error-exitcode=99 --leak-check=no --num-callers=30)
    ;;
  sanitizer) ;;
  *)
    echo "unknown checker $checker" >&2
    exit 2
    ;;
esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/game-headless.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/run/data"
ln -s "$run/app" "$tmp/run/app"
touch "$tmp/started"
(
  cd "$tmp/run" || exit 1
  unset DISPLAY WAYLAND_DISPLAY
  export HOME="$tmp/run/data"
  export SDL_VIDEODRIVER=dummy
  export SDL_AUDIODRIVER=dummy
  export RUVU_NETSTATUS=unavailable
  export RUVU_SERVICE_SETTINGS="$tmp/no-service.conf"
  export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
  # SIGINT after the given time; killed outright if it then does not end within a minute.
  exec timeout --preserve-status -s INT -k 60 "$seconds" "${launcher[@]}" "$game"
) >"$tmp/game.log" 2>&1
status=$?
tail -n 40 "$tmp/game.log"
if grep -q "Invalid read\|Invalid write\|ERROR: AddressSanitizer\|runtime error:" "$tmp/game.log"; then
  echo "the game made a memory error" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the game ended with status $status (99: valgrind found errors; 130 or 137: it did not end when asked)" >&2
  exit 1
fi
# The quit ended the run the normal way, which writes the saved data.
if [ ! "$tmp/run/data/UserDefault.xml" -nt "$tmp/started" ]; then
  echo "the saved data was not written when the game was asked to quit" >&2
  exit 1
fi
echo "the game ran $seconds s headless and ended cleanly"
