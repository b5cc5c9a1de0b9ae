#!/usr/bin/env bash
# Runs a command on the virtual display with a window manager, as a desktop
# has one: windows of the designer's own are activated and take the keys.
#   on-desktop.sh <command> [arguments...]
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
# The command starts once the window manager has taken the display, so that
# the designer's windows come as new windows to it and are activated, which a
# window manager still starting may miss. A loaded machine may take its time.
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for ((i = 0; i < 1200; i++)); do
  managed && break
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "on-desktop.sh: openbox ended before it took the display" >&2
    exit 1
  fi
  sleep 0.05
done
if ! managed; then
  echo "on-desktop.sh: openbox did not take the display within a minute" >&2
  exit 1
fi
"$@"
