#!/usr/bin/env bash
# Builds the Debian package of the build with cpack and checks it as a
# packager would: its dependencies, its contents (programs below lib/,
# data below share/, what the desktop needs), the hardening of optimised
# builds and lintian's verdict; then the program unpacked into a throw-away
# root generates a menu with the data it finds there. Three steps, run as
# tests of their own: the checks and lintian, which take the longest, run
# side by side on the package made once.
#
# debian-package.sh make BUILD_DIR PACKAGE_DIR
# debian-package.sh check PACKAGE_DIR SOURCE_DIR BUILD_TYPE
# debian-package.sh lintian PACKAGE_DIR
set -euo pipefail
step=$1
shift

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
fail() { echo "FAILED: $*" >&2; exit 1; }

if [ "$step" = make ]; then
  build=$1
  out=$2
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$build" && cpack -G DEB -B "$out/cpack" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log" >&2
    fail "cpack made no package"
  }
  packages=("$out"/cpack/velliard_*.deb)
  [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single velliard_*.deb: ${packages[*]}"
  # The package alone: cpack's staging folders are as large as the build.
  mv "${packages[0]}" "$out/"
  rm -rf "$out/cpack"
  echo "cpack made $(basename "${packages[0]}")"
  exit 0
fi

packages=("$1"/velliard_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no package made: ${packages[*]}"
deb=${packages[0]}

if [ "$step" = lintian ]; then
  if ! command -v lintian >/dev/null; then
    echo "skipped: lintian is not installed"
    exit 77
  fi
  log=$(mktemp -t velliard-lintian.XXXXXX)
  trap 'rm -f "$log"' EXIT
  lintian --fail-on error,warning "$deb" >"$log" 2>&1 || {
    cat "$log" >&2
    fail "lintian finds errors or warnings"
  }
  echo "lintian finds no error or warning in $(basename "$deb")"
  exit 0
fi

[ "$step" = check ] || fail "unknown step $step"
source=$2
type=$3
work=$(mktemp -d -t velliard-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Dependencies: the libraries the binaries link, found by dpkg-shlibdeps,
# and the fonts the program draws with.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libgtk-3-0 libwebkit2gtk-4.1-0 libsqlite3-0 libxml2 libcairo2 \
               fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji; do
  grep -qxF "$package" <<<"$names" || fail "no dependency on $package: $depends"
done
! grep -q -- "-dev$" <<<"$names" || fail "a dependency on a development package: $depends"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/Velliard usr/bin/Skellbridge usr/lib/velliard/Velliard usr/lib/velliard/libvelliard-core.so \
            usr/lib/velliard/extensions/Dunmarrow.so usr/share/velliard/skins.db usr/share/velliard/kvsguid.tsv \
            usr/share/velliard/Help/Help.html usr/share/applications/velliard.desktop \
            usr/share/mime/packages/velliard.xml usr/share/metainfo/com.quandor.Velliard.metainfo.xml \
            usr/share/man/man1/Velliard.1.gz usr/share/man/man1/Skellbridge.1.gz \
            usr/share/bash-completion/completions/Velliard usr/share/doc/velliard/copyright \
            usr/share/doc/velliard/changelog.gz; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
for folder in Schemes Graphics Snapshots; do
  [ -n "$(ls -A "$root/usr/share/velliard/$folder")" ] || fail "/usr/share/velliard/$folder is empty"
done
grep -qx 'Exec="/usr/bin/Velliard" %f' "$root/usr/share/applications/velliard.desktop" ||
  fail "the desktop entry does not start /usr/bin/Velliard"
programs=$(LC_ALL=C grep -rlaP '\A\x7fELF' "$root/usr/share" || true)
[ -z "$programs" ] || fail "/usr/share holds programs: $programs"
# Nothing of the build machine is left in the binaries' search paths.
while IFS= read -r -d '' elf; do
  runpath=$(readelf -d "$elf" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] || fail "${elf#"$root"} searches $runpath"
done < <(find "$root/usr/lib/velliard" -type f \( -name '*.so' -o -perm -u+x \) -print0)

# The distribution's hardening, in optimised builds.
if [ "$type" != Debug ]; then
  for elf in usr/lib/velliard/Velliard usr/lib/velliard/Skellbridge usr/lib/velliard/libvelliard-core.so; do
    headers=$(readelf -lWd "$root/$elf")
    grep -q GNU_RELRO <<<"$headers" || fail "/$elf has no read-only relocations"
    grep -Eq "BIND_NOW|FLAGS.*NOW" <<<"$headers" || fail "/$elf is not bound at once"
  done
  [ "$(readelf -h "$root/usr/lib/velliard/Velliard" | sed -n 's/ *Type: *\([A-Z]*\).*/\1/p')" = DYN ] ||
    fail "Velliard is not a position-independent executable"
  symbols=$(readelf -W --dyn-syms "$root/usr/lib/velliard/libvelliard-core.so")
  grep -q __stack_chk_fail <<<"$symbols" || fail "the engine library has no stack protector"
  grep -Eq "__[a-z]+_chk@" <<<"$symbols" || fail "the engine library is not fortified"
fi

# The program's libraries are private to its folder: nothing for ldconfig.
dpkg-deb -e "$deb" "$work/control"
! grep -rqs ldconfig "$work/control" || fail "a maintainer script calls ldconfig: $(ls "$work/control")"

# The unpacked program generates a menu: it finds its libraries, its
# runtime files and the shipped skins through the links of the package.
mkdir -p "$work/home"
printf '[Output]\r\nOutputDir=%s\r\nOutputName=index.htm\r\n' "$work/site" > "$work/handover.ini"
env -i HOME="$work/home" PATH=/usr/bin:/bin \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  "$root/usr/bin/Velliard" --generate --ini="$work/handover.ini" "$source/samples/sample.tws" ||
  fail "the unpacked program could not generate the sample menu"
grep -q "Sample folder 1" "$work/site/index.htm" || fail "the unpacked program wrote no menu"
echo "the package $(basename "$deb") holds the program, its data and its dependencies"
