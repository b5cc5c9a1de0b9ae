#!/usr/bin/env bash
# Installs the build into a fresh prefix, makes the prefix read-only and runs
# the installed designer as another user with a fresh home: the run must
# work, write below that user's folders or the folder the user chose, and
# leave the program folder exactly as it was installed.
#
# installed-program.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

# Running as another user needs root; anyone else skips (CTest's skip code).
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "skipped: running as another user needs root and setpriv"
  exit 77
fi

work=$(mktemp -d /tmp/velliard-installed.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
manifest=$work/manifest.txt
cp "$build/install_manifest.txt" "$manifest"

fail() { echo "FAILED: $*" >&2; exit 1; }

# The desktop's view of the installation.
entry=$prefix/share/applications/velliard.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx "Exec=\"$prefix/bin/Velliard\" %f" "$entry" || fail "the desktop entry does not start $prefix/bin/Velliard"
for icon in scalable/apps/velliard.svg 48x48/apps/velliard.png; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done
for program in Velliard Skellbridge; do
  [ -x "$prefix/bin/$program" ] || fail "no launcher bin/$program"
done
grep -qx "MimeType=application/x-velliard-menu;" "$entry" || fail "the desktop entry opens no menu documents"

# The file types: the desktop's database made from them alone, asked about
# a menu document by its first bytes (whatever its name) and a scheme by its
# name.
mime=$work/mime
mkdir -p "$mime/mime/packages"
cp "$prefix/share/mime/packages/velliard.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime" >/dev/null 2>&1 || fail "the file types are refused by update-mime-database"
printf 'XCOMPFILE\0\005\0\0\0' > "$mime/menu.dat"
printf '\001\000\000\000' > "$mime/look.kvs"
for probe in "menu.dat application/x-velliard-menu" "look.kvs application/x-velliard-scheme"; do
  set -- $probe
  type=$(XDG_DATA_HOME="$mime" XDG_DATA_DIRS="$mime" gio info -a standard::content-type "$mime/$1" |
    sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$2" ] || fail "$1 is taken as \"$type\", not $2"
done

# What software centres, the manual and the shell are told.
appstreamcli validate --no-net "$prefix/share/metainfo/com.quandor.Velliard.metainfo.xml" >&2 ||
  fail "the metainfo is not valid"
for page in Velliard Skellbridge; do
  manual=$prefix/share/man/man1/$page.1.gz
  [ -s "$manual" ] || fail "no manual page $page(1)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page $page(1) has faults: $warnings"
  lexgrog "$manual" | grep -q "\"$page - " || fail "the manual page $page(1) has no NAME line"
  completion=$prefix/share/bash-completion/completions/$page
  bash -n "$completion" || fail "the completion of $page is not valid"
  # Loaded without bash-completion's helpers, it still registers itself.
  registered=$(bash -c '_init_completion() { :; }; source "$1"; complete -p "$2"' sh "$completion" "$page") ||
    fail "the completion of $page registers nothing"
  [[ $registered == *" $page" ]] || fail "the completion of $page is for \"$registered\""
done

# The data that is the same on every machine lies below share/, and the
# program folder links to it; nothing there is a program.
data=$prefix/share/velliard
for item in skins.db Schemes Graphics Snapshots scripts Resource Help; do
  [ -e "$data/$item" ] || fail "no $item below share/velliard"
  [ -L "$prefix/lib/velliard/$item" ] && [ "$(readlink -f "$prefix/lib/velliard/$item")" = "$(readlink -f "$data/$item")" ] ||
    fail "the program folder does not lead to share/velliard/$item"
done
programs=$(LC_ALL=C grep -rlaP '\A\x7fELF' "$data" || true)
[ -z "$programs" ] || fail "share/velliard holds programs: $programs"
# The runtime scripts are the build's minified ones, not the readable sources.
for script in "$source"/runtime/scripts/*; do
  name=$(basename "$script")
  cmp -s "$build/bin/scripts/$name" "$data/scripts/$name" || fail "scripts/$name is not the build's copy"
  if [[ $name == *.js ]]; then
    [ "$(stat -c %s "$data/scripts/$name")" -lt "$(stat -c %s "$script")" ] || fail "scripts/$name is not minified"
  fi
done

# Every program and library that the build puts into its program folder
# (the modules loaded at run time included) is in the installed one. Other
# files there may be a run's own, such as the current skin's.
# (The first bytes are read by the shell itself: the folder holds thousands
# of data files.)
elf=$'\x7fELF'
while IFS= read -r -d '' built; do
  magic=
  IFS= read -r -n 4 -d '' magic < "$built" || true
  if [ "$magic" = "$elf" ]; then
    relative=${built#"$build/bin/"}
    [ -f "$prefix/lib/velliard/$relative" ] || fail "$relative is not installed"
    # The build tree's own search paths are gone once installed.
    ! ldd "$prefix/lib/velliard/$relative" | grep "not found" || fail "$relative misses libraries once installed"
  fi
done < <(find "$build/bin" -type f -print0)

chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %y %s %T@ %m\n' | LC_ALL=C sort); }
installed=$(listing)

# The other user's own folder: its home, the document and the site.
user=$work/user
mkdir -p "$user/home"
cp "$source/samples/sample.tws" "$user/menu.tws"
printf '[Output]\r\nOutputDir=%s\r\nOutputName=index.htm\r\n[General]\r\nOptimizeJS=true\r\n' \
  "$user/site" > "$user/handover.ini"
chown -R 65534:65534 "$user"

as_user() {
  env -i HOME="$user/home" PATH=/usr/bin:/bin \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}

(cd "$user" && as_user "$prefix/bin/Velliard" --generate --ini="$user/handover.ini" "$user/menu.tws") ||
  fail "the batch generation failed"
grep -q "</html>" "$user/site/index.htm" 2>/dev/null || fail "the batch generation wrote no page"
# The first start made the user's gallery from the shipped one.
shipped=$prefix/lib/velliard/skins.db
gallery=$user/home/.local/share/Quandor/Tarnwick/skins
[ -s "$shipped" ] || fail "no shipped skin database is installed"
[ -s "$gallery" ] && [ "$(stat -c %s "$gallery")" -ge "$(stat -c %s "$shipped")" ] ||
  fail "the first start did not make the user's gallery from the shipped one"
[ -d "$user/home/.config/Quandor" ] || fail "the settings are not below the user's configuration folder"

# The gallery pages, built from the read-only program for this user: a
# gallery of the user's own and the personal one, and every link of their
# navigation leads to a page that is there.
legacy=$(find "$user/home/.local/share" -type d -name Legacy | head -n 1)
[ -d "$legacy/Schemes" ] || fail "no older-installation folder for the user"
printf 'AzureGlossy\r\nAmberDarkFlat\r\n' > "$legacy/Schemes/Mine.gal"
chown 65534:65534 "$legacy/Schemes/Mine.gal"
for gallery in Mine "My Gallery"; do
  (cd "$user" && as_user "$prefix/bin/Velliard" --gallery="$gallery") || fail "building the gallery $gallery failed"
done
pages=$legacy/Gallery
grep -q AzureGlossy "$pages/0.htm" 2>/dev/null || fail "the gallery page shows no sample menu"
for page in "$pages"/*.htm; do
  for link in $(grep -o "href='[0-9]*\.htm'" "$page" | sed "s/href='\(.*\)'/\1/"); do
    [ -f "$pages/$link" ] || fail "$(basename "$page") links $link, which is not there"
  done
done

(cd "$user" && as_user "$prefix/bin/Velliard" --kvs=look "$user/menu.tws") || fail "the scheme export failed"
[ -n "$(find "$user/home/.local/share" -name look.kvs)" ] || fail "the scheme export wrote no scheme below the user's data folder"

# The add-in, registered through the launcher, records the designer
# installed beside it and finds the designer's help in the program folder.
as_user "$prefix/bin/Skellbridge" register || fail "registering the add-in failed"
help=$(as_user "$prefix/bin/Skellbridge" help) || fail "the add-in's help failed"
[ "$help" = "$prefix/lib/velliard/Help/Help.html" ] || fail "the add-in's help is \"$help\""
[ -s "$help" ] || fail "no help page at $help"

# A new user whose data folder cannot be written still generates, with the
# program's own skins, and is told why nothing is kept.
locked=$work/locked
mkdir -p "$locked/home/.local/share"
printf '[Output]\r\nOutputDir=%s\r\nOutputName=index.htm\r\n' "$locked/site" > "$locked/handover.ini"
chown -R 65534:65534 "$locked"
chmod 555 "$locked/home/.local/share"
notice=$(cd "$locked" && env -i HOME="$locked/home" PATH=/usr/bin:/bin \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
  setpriv --reuid=65534 --regid=65534 --clear-groups \
  "$prefix/bin/Velliard" --generate --ini="$locked/handover.ini" "$user/menu.tws" 2>&1) ||
  fail "a read-only data folder stopped the generation: $notice"
grep -q "</html>" "$locked/site/index.htm" 2>/dev/null || fail "with a read-only data folder no page was written"
grep -q "cannot be made" <<< "$notice" || fail "a read-only data folder went untold: $notice"

[ "$(listing)" = "$installed" ] || {
  diff <(echo "$installed") <(listing) >&2 || true
  fail "the run changed the program folder"
}
# Uninstalling through the manifest leaves nothing behind: no file, and no
# folder the installation made.
chmod -R u+w "$prefix"
cmake -DMANIFEST="$manifest" -P "$source/cmake/Uninstall.cmake" >/dev/null || fail "uninstalling failed"
left=$(cd "$prefix" && find . -mindepth 1 ! -path ./bin ! -path ./lib ! -path ./share ! -path ./share/man)
[ -z "$left" ] || fail "uninstalling left behind: $left"
echo "the installed program ran for another user from a read-only prefix"
