#!/usr/bin/env bash
# The whole set-up, then starts the media center. Without a display it runs
# on a virtual one and saves a screenshot of the main screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVORA_BUILD_DIR:-$root/build}
"$root/tools/build.sh"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/kivora"
fi
shot=${KIVORA_SCREENSHOT:-$root/kivora-screenshot.png}
echo "No display found: running 나리온 on a virtual 1920x1080 display (Xvfb)."
echo "A screenshot of the main screen will be saved to $shot; press Ctrl+C to stop."
export KIVORA_BIN="$build/kivora" KIVORA_GRAB="$build/screengrab" KIVORA_SHOT="$shot"
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$KIVORA_BIN" & app=$!
  trap "kill $app 2>/dev/null" INT TERM
  sleep 4
  if "$KIVORA_GRAB" "$KIVORA_SHOT"; then echo "Screenshot saved: $KIVORA_SHOT"; fi
  wait $app'
