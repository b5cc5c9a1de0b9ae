#!/usr/bin/env bash
# Runs a command on a virtual X server of its own:
#   on-virtual-display.sh <width>x<height>x<depth> <command> [arguments...]
# The server chooses a free display number itself (-displayfd), so that any
# number of these may start at once; xvfb-run -a looks for a free number
# before its server takes it, and two started together may pick the same.
set -uo pipefail
screen=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX") || exit 1
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkfifo "$work/display"
# A cookie keeps other users' programs off the display, as xvfb-run's does.
# The server takes every cookie of its file whatever display it names; the
# programs look theirs up by the display's number, known only once the
# server listens.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$work/server-authority" "$work/authority"
xauth -q -f "$work/server-authority" add :0 . "$cookie" || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$work/server-authority" \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
# The server writes its number once it listens; a read that never ends
# (a server that died at once) is ended by the timeout.
if ! read -r -t 120 number <"$work/display" || [ -z "$number" ]; then
  echo "on-virtual-display.sh: the virtual X server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export XAUTHORITY=$work/authority
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie" || exit 1
export DISPLAY=:$number
"$@"
