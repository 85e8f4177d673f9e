#!/usr/bin/env bash
# The whole set-up, then starts the media center. Without a display it runs
# on a virtual one and saves a screenshot of the main screen. With --demo it
# runs on a generated demo library with settings of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVORA_BUILD_DIR:-$root/build}
"$root/tools/build.sh"
program=$build/kivora
if [ "${1:-}" = "--demo" ]; then
  # The demo library, and a copy of the program in a folder of its own: a
  # writable program folder keeps its settings beside it, so the user's
  # own settings are never touched.
  demo=$build/demo
  if [ ! -f "$demo/.made" ]; then
    "$root/tools/make_demo.sh" "$demo" && touch "$demo/.made"
  fi
  portable=$(mktemp -d "${TMPDIR:-/tmp}/kivora-demo.XXXXXX")
  cp "$build/kivora" "$portable/"
  "$build/demo_settings" "$portable" "$demo/음악" "$demo/사진" "$demo/동영상" >/dev/null
  echo "Demo: program and settings in $portable, library in $demo"
  program=$portable/kivora
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
shot=${KIVORA_SCREENSHOT:-$root/kivora-screenshot.png}
echo "No display found: running 나리온 on a virtual 1920x1080 display (Xvfb)."
echo "A screenshot of the main screen will be saved to $shot; press Ctrl+C to stop."
export KIVORA_BIN="$program" KIVORA_GRAB="$build/screengrab" KIVORA_SHOT="$shot"
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$KIVORA_BIN" & app=$!
  trap "kill $app 2>/dev/null" INT TERM
  sleep 4
  if "$KIVORA_GRAB" "$KIVORA_SHOT"; then echo "Screenshot saved: $KIVORA_SHOT"; fi
  wait $app'
