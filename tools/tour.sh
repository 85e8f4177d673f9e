#!/usr/bin/env bash
# The guided tour on the demo library under a virtual display: every stop's
# picture lands in OUTPUT. Fails when a stop did not show or its picture is
# blank or the same as the one before.
# Usage: tools/tour.sh BUILD_DIR OUTPUT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
out=${2:?output folder}
demo=$build/demo
if [ ! -f "$demo/.made" ]; then
  "$root/tools/make_demo.sh" "$demo" && touch "$demo/.made"
fi
# A program folder of its own: the tour's settings and channel list never
# touch the user's.
portable=$(mktemp -d "${TMPDIR:-/tmp}/kivora-tour.XXXXXX")
trap 'rm -rf "$portable"' EXIT
cp "$build/demo_tour" "$portable/"
"$build/demo_settings" "$portable" "$demo/음악" "$demo/사진" "$demo/동영상" >/dev/null
rm -f "$out"/[0-9][0-9]_*.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$portable/demo_tour" "$out"
