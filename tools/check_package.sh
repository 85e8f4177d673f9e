#!/usr/bin/env bash
# Makes the Debian package from a build folder, unpacks it into a temporary
# root and checks that the desktop finds its files and that the installed
# program, started with a fresh HOME, keeps its settings under ~/.config.
# Usage: tools/check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
app=
cleanup() {
  if [ -n "$app" ]; then kill -KILL "$app" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/kivora_*.deb)
root=$work/root
dpkg -x "$deb" "$root"

[ -x "$root/usr/bin/kivora" ] || fail "no program in /usr/bin"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/kivora.svg" ] || fail "no hicolor icon"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/kivora.svg" || fail "icon is not an SVG"
[ -s "$root/usr/share/doc/kivora/README.md" ] || fail "no README"
[ -s "$root/usr/share/kivora/artwork/main/logo.svg" ] || fail "no artwork"
desktop=$root/usr/share/applications/kivora.desktop
[ -s "$desktop" ] || fail "no desktop entry"
for line in '[Desktop Entry]' 'Type=Application' 'Name=나리온' 'Name[ko]=나리온' 'Name[en]=Kivora' \
  'Exec=kivora' 'Icon=kivora' 'Categories=AudioVideo;Player;'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
grep '^Comment=' "$desktop" | grep -qF '미디어 센터' || fail "desktop entry lacks the Korean comment"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "desktop entry invalid"; fi

depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libqt6widgets6 libasound2 libavformat libavcodec libswresample libavutil libmpv2 libjpeg62-turbo; do
  case "$depends" in *"$pkg"*) ;; *) fail "Depends lacks $pkg: $depends" ;; esac
done
case "$depends" in *-dev*|*gtest*|*xvfb*) fail "Depends holds a build-time package: $depends" ;; esac

# A fresh user: no XDG variables, an own runtime folder so that another
# running copy's lock does not stand in the way.
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/kivora" >"$work/kivora.log" 2>&1 &
app=$!
ini=$home/.config/kivora/Kivora.ini
for _ in $(seq 1 100); do
  [ -s "$ini" ] && break
  kill -0 "$app" 2>/dev/null || { cat "$work/kivora.log" >&2; fail "program ended before writing its settings"; }
  sleep 0.2
done
[ -s "$ini" ] || fail "no settings under ~/.config/kivora"
rm -f "$ini"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || { cat "$work/kivora.log" >&2; fail "program exited with $status on SIGTERM"; }
[ -s "$ini" ] || fail "settings not written again on SIGTERM"
[ -d "$home/.local/share/kivora/USER" ] || fail "no USER folder under ~/.local/share/kivora"
[ ! -e "$root/usr/bin/Kivora.ini" ] || fail "settings written beside the installed program"
[ ! -e "$root/usr/bin/USER" ] || fail "USER folder made beside the installed program"
echo "package ok: $(basename "$deb")"
