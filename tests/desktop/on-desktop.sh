#!/usr/bin/env bash
# Runs a command on the virtual display with a window manager, as a desktop
# has one: windows of the designer's own are activated and take the keys.
#   on-desktop.sh <command> [arguments...]
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/on-desktop.XXXXXX") || exit 1
wm=
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -f "$log"' EXIT
# The command starts once the window manager has taken the display, so that
# the designer's windows come as new windows to it and are activated, which a
# window manager still starting may miss. A loaded machine may take its time.
# A window manager that ends while starting is started again, twice at most;
# what it said is shown if it never takes the display.
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for ((start = 1; start <= 3; start++)); do
  openbox --sm-disable >>"$log" 2>&1 &
  wm=$!
  for ((i = 0; i < 1200; i++)); do
    managed && break 2
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$wm" 2>/dev/null; then
    break
  fi
  wait "$wm" 2>/dev/null
  echo "on-desktop.sh: openbox ended before it took the display (exit $?, start $start of 3)" >&2
done
if ! managed; then
  echo "on-desktop.sh: openbox did not take the display" >&2
  cat "$log" >&2
  exit 1
fi
"$@"
