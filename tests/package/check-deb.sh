#!/usr/bin/env bash
# The desktop package, unpacked into a scratch root (dpkg -x) as an install
# would lay it out: its files, its declared dependencies, and the game and
# the tool started from there, headless.
# Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: check-deb.sh PACKAGE.deb}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root/fs"
for f in usr/bin/blockhaven usr/bin/blockhaven-tool usr/share/applications/blockhaven.desktop \
         usr/share/metainfo/blockhaven.metainfo.xml usr/share/icons/hicolor/512x512/apps/blockhaven.png \
         usr/share/icons/hicolor/192x192/apps/blockhaven.png; do
  [ -e "$root/fs/$f" ] || fail "$f is missing"
done
grep -q '^Exec=blockhaven$' "$root/fs/usr/share/applications/blockhaven.desktop" || fail "the menu entry does not start the game"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
  "$root/fs/usr/share/metainfo/blockhaven.metainfo.xml" || fail "the AppStream file is not XML"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libopenal libsqlite3 libepoxy fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# Started from the scratch root, with a data folder of its own: the title
# for a second, then a clean quit.
export XDG_DATA_HOME="$root/data" SDL_AUDIODRIVER=dummy
out=$("$root/fs/usr/bin/blockhaven" --headless --quit-after 1 --data-dir "$root/data/game" 2>&1) || fail "the game failed: $out"
grep -q "quit after" <<<"$out" || fail "the game did not run to its quit: $out"
"$root/fs/usr/bin/blockhaven-tool" --version | grep -q "^blockhaven-tool " || fail "the tool does not start"
"$root/fs/usr/bin/blockhaven-tool" --data-dir "$root/data/game" worlds >/dev/null || fail "the tool cannot read the game's folder"
echo "package: $(basename "$deb") installs and starts ($(dpkg-deb -f "$deb" Installed-Size) KB installed)"
