#!/usr/bin/env bash
# A batch generation that cannot write all of a menu's files fails, naming
# the file and the system's reason, and leaves the page it would have
# replaced as it was: a script folder on a read-only file system, and an
# output folder on a full one (both small tmpfs mounts).
#
# write-failures.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1
source=$2

work=$(mktemp -d /tmp/velliard-write-failures.XXXXXX)
cleanup() {
  for m in "$work/full" "$work/readonly"; do mountpoint -q "$m" && umount "$m"; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/full" "$work/readonly" "$work/home" "$work/site"
# Mounting needs root; anyone else, or a system that forbids it, skips
# (CTest's skip code).
if ! mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null ||
  ! mount -t tmpfs -o ro,size=64k tmpfs "$work/readonly" 2>/dev/null; then
  echo "skipped: mounting a small file system needs root"
  exit 77
fi

fail() { echo "FAILED: $*" >&2; exit 1; }

# Runs a batch generation of the sample menu with the hand-over's [Output]
# lines; prints its output, returns its exit code.
generate() {
  printf '[Output]\r\n%s' "$1" > "$work/handover.ini"
  env HOME="$work/home" "$bin/Velliard" --generate --ini="$work/handover.ini" "$source/samples/sample.tws" 2>&1
}

echo "good page" > "$work/site/index.htm"
code=0
output=$(generate "OutputDir=$work/site"$'\r\n'"OutputName=index.htm"$'\r\n'"ScriptFolderUpload=$work/readonly"$'\r\n') ||
  code=$?
[ "$code" -eq 1 ] || fail "a read-only script folder gave exit code $code: $output"
grep -q "$work/readonly/menu_dom.js.*Read-only file system" <<<"$output" ||
  fail "a read-only script folder was not told with the file and the reason: $output"
[ "$(cat "$work/site/index.htm")" = "good page" ] || fail "the page was replaced all the same"

# The full file system holds the earlier page and not much more.
echo "good page" > "$work/full/index.htm"
head -c 50000 /dev/zero > "$work/full/filler" || true
code=0
output=$(generate "OutputDir=$work/full"$'\r\n'"OutputName=index.htm"$'\r\n') || code=$?
[ "$code" -eq 1 ] || fail "a full disk gave exit code $code: $output"
grep -q "$work/full/.*No space left on device" <<<"$output" ||
  fail "a full disk was not told with the file and the reason: $output"
[ "$(cat "$work/full/index.htm")" = "good page" ] || fail "the page on the full disk was replaced"
echo "runs that cannot write their files fail, naming the file and the reason"
