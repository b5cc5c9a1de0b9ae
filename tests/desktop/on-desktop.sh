#!/usr/bin/env bash
# Runs a command on the virtual display with a window manager, as a desktop
# has one: windows of the designer's own are activated and take the keys.
#   on-desktop.sh <command> [arguments...]
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
"$@"
