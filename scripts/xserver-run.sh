#!/usr/bin/env bash
# xserver-run.sh [--window-manager] [Xvfb argument...] -- command [argument...]
#
# Runs command with DISPLAY naming a virtual X server (Xvfb) of its own,
# started with the given arguments (e.g. -screen 0 1366x768x24 -dpi 96) and
# ended with the command. With --window-manager a window manager (openbox)
# runs on the server too, framing windows and keeping the work area that
# panels reserve, as on a desktop; the command starts once it manages the
# screen. The server takes a free display number itself
# (-displayfd): the number is claimed by the server's own lock and socket,
# so any number of runs started at the same moment each get a display no
# other run can take. Only a client holding this run's cookie (XAUTHORITY,
# set for the command) may connect; the server listens on no TCP port.
# Ends with the command's status; 125 when the server could not be started.
# Everything the run makes lives in one temporary folder that goes with it.
set -uo pipefail

window_manager=false
if [ "${1:-}" = "--window-manager" ]; then
  window_manager=true
  shift
fi
server_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  server_args+=("$1")
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: xserver-run.sh [--window-manager] [Xvfb argument...] -- command [argument...]" >&2
  exit 2
fi
shift

fail() { echo "xserver-run: $*" >&2; exit 125; }
tools=(Xvfb xauth)
if $window_manager; then
  tools+=(openbox xprop)
fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/xserver-run-XXXXXX") || fail "no temporary folder"
server_pid=""
manager_pid=""
clean_up() {
  if [ -n "$manager_pid" ]; then
    kill -TERM "$manager_pid" 2>/dev/null
    wait "$manager_pid" 2>/dev/null
  fi
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  # This run's own folder (mktemp: new, only this user may enter it), which
  # holds only what this script put there: the authority files, the display
  # pipe, the server's and the window manager's logs and the window
  # manager's config/ folder.
  rm -rf "$work"
}
trap clean_up EXIT
# A run stopped from outside (^C, a time limit) takes its server down.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The server reads every cookie of its file, whatever display the entry
# names; the client's entry is written once the number is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$work/server.auth" "$work/client.auth"
xauth -q -f "$work/server.auth" add ":0" MIT-MAGIC-COOKIE-1 "$cookie" ||
  fail "xauth cannot write the server's cookie"

# Xvfb writes the display number to the pipe once it accepts connections.
mkfifo "$work/display" || fail "no pipe for the display number"
# -noreset: the server keeps its state (and takes connections) between the
# command's clients instead of resetting whenever the last one leaves.
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$work/server.auth" "${server_args[@]}" \
  3>"$work/display" >"$work/server.log" 2>&1 </dev/null &
server_pid=$!
display=""
# A loaded machine may take its time to bring the server up; a server that
# ends before it is ready closes the pipe, which ends the read at once.
read -r -t 120 display <"$work/display"
case "$display" in
  '' | *[!0-9]*)
    cat "$work/server.log" >&2
    fail "the X server did not start"
    ;;
esac
xauth -q -f "$work/client.auth" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie" ||
  fail "xauth cannot write the client's cookie"

export DISPLAY=":$display" XAUTHORITY="$work/client.auth"
if $window_manager; then
  # Its own configuration home, so that no user's settings change it; the
  # manager announces itself on the root window once it manages the screen.
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/manager.log" 2>&1 </dev/null &
  manager_pid=$!
  managed=false
  for _ in $(seq 1200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      managed=true
      break
    fi
    kill -0 "$manager_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! $managed; then
    cat "$work/manager.log" >&2
    fail "the window manager did not start"
  fi
fi
status=0
"$@" || status=$?
exit "$status"
