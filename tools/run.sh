#!/usr/bin/env bash
# The whole set-up, then starts the media center. Without a display it walks
# the demo through a guided tour on a virtual one and saves a picture of each
# stop. With --demo it runs on a generated demo library with settings of its own.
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
tour=${KIVORA_TOUR_DIR:-$root/tour}
echo "No display found: a guided tour of 나리온 on the demo library, on a virtual 1920x1080 display (Xvfb)."
"$root/tools/tour.sh" "$build" "$tour"
echo "The tour's pictures are in $tour"
