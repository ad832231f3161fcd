#!/usr/bin/env bash
# install_smoke.sh <build folder> <cmake>
# Installs the build into a fresh prefix and starts the installed program in
# a private home under Xvfb; passes when the main window shows and the
# program ends normally. Fails with the reason on stderr.
set -euo pipefail
build=$1
cmake=$2
xserver_run="$(cd "$(dirname "$0")/../../scripts" && pwd)/xserver-run.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install_smoke: $*" >&2; exit 1; }

prefix="$work/prefix"
# Every install rule belongs to the unnamed component; naming it keeps the
# user's own build/install_manifest.txt as it was.
"$cmake" --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

id=tarvo-video-converter
appdir=$(dirname "$(readlink -f "$prefix/bin/$id")")
[ -x "$appdir/VideoConverter" ] || fail "no program behind $prefix/bin/$id"
[ "$(readlink -f "$prefix/bin/$id")" = "$appdir/VideoConverter" ] || fail "bad link"
for resource in appconfig.xml appconfig.key setup.ini fonts.conf all_profile.xml \
                skin/skin_default/skin.css languages/Language_en_US.qm sound/Complete.wav \
                sound/Import.wav sound/Succeed.wav sound/capture.wav CrashNotice; do
  [ -e "$appdir/$resource" ] || fail "missing $resource beside the program"
done
[ -n "$(ls "$appdir"/profile/*.xml 2>/dev/null)" ] || fail "no profiles installed"

# The desktop entry and its icon.
entry="$prefix/share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
exec_key=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_key" = "$prefix/bin/$id" ] || fail "Exec is '$exec_key'"
for icon in scalable/apps/$id.svg 48x48/apps/$id.png 256x256/apps/$id.png; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "missing icon $icon"
done

# Every binary finds its libraries beside itself, never in the build tree.
for file in "$appdir/VideoConverter" "$appdir"/*.so; do
  if readelf -d "$file" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$(basename "$file") keeps a run path into the build tree"
  fi
done
unresolved=$(ldd "$appdir/VideoConverter" | grep -E 'not found|'"$build" || true)
[ -z "$unresolved" ] || fail "libraries not found in the installation: $unresolved"

# Start it in a private home, once its window shows it closes itself.
home="$work/home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/tmp"
chmod 700 "$home/run"
cat >"$work/session.sh" <<'SESSION'
"$1" &
pid=$!
shown=""
# A loaded machine can take a minute to bring the window up.
deadline=$((SECONDS + 150))
while [ "$SECONDS" -lt "$deadline" ]; do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Tarvo Video Converter"'; then
    shown=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid"
status=$?
[ -n "$shown" ] || { echo "install_smoke: no main window appeared" >&2; exit 98; }
exit "$status"
SESSION
env -u DISPLAY -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" USER=installtester \
    QT_QPA_PLATFORM=xcb TARVO_TEST_QUIT_AFTER_MS=3000 TARVO_TEST_CLOSE_MESSAGE_BOXES_MS=5000 \
    bash "$xserver_run" -screen 0 1280x800x24 -- bash "$work/session.sh" "$prefix/bin/$id" \
    >"$work/run.out" 2>&1 || { tail -n 40 "$work/run.out" >&2; fail "the installed program did not run"; }

log=$(find "$home/.local/share" -name trackcrashed.log | head -n 1)
[ -n "$log" ] && grep -q "MyMainwindow shown" "$log" || fail "the run log does not show the main window"
echo "install_smoke: installed into $prefix, window shown, desktop entry valid"
