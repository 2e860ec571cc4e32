#!/usr/bin/env bash
# test_install.sh <cmake> <build dir> <source dir>
# Installs the build into a temporary DESTDIR, under /usr and under /usr/local,
# and checks what lands there: the program, the keypad access rule, the menu
# entry and the icon it names.
set -euo pipefail
cmake=$1 build=$2 src=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for prefix in /usr /usr/local; do
  dest=$tmp$prefix
  DESTDIR=$tmp "$cmake" --install "$build" --prefix "$prefix" >/dev/null

  expected="bin/QUILLBOX
lib/udev/rules.d/70-quillbox.rules
share/applications/quillbox.desktop
share/icons/hicolor/256x256/apps/quillbox.png"
  got=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort)
  [ "$got" = "$expected" ] || fail "$prefix: installed files:"$'\n'"$got"

  [ -x "$dest/bin/QUILLBOX" ] || fail "$prefix: the program is not executable"
  cmp -s "$dest/bin/QUILLBOX" "$build/QUILLBOX" || fail "$prefix: the installed program is not the built one"
  cmp -s "$dest/lib/udev/rules.d/70-quillbox.rules" "$src/packaging/70-quillbox.rules" ||
    fail "$prefix: the udev rule differs from packaging/70-quillbox.rules"
  entry=$dest/share/applications/quillbox.desktop
  cmp -s "$entry" "$src/packaging/quillbox.desktop" ||
    fail "$prefix: the desktop entry differs from packaging/quillbox.desktop"

  # The entry starts the installed program and names the installed icon.
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$dest/bin/${exec_line%% *}" ] || fail "$prefix: Exec=$exec_line is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$dest/share/icons/hicolor/256x256/apps/$icon.png" ] || fail "$prefix: Icon=$icon is not installed"

  # A PNG of 256 x 256, as its folder in the icon theme says.
  png=$dest/share/icons/hicolor/256x256/apps/quillbox.png
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$prefix: the icon is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = 0000010000000100 ] || fail "$prefix: the icon is not 256 x 256"
done
echo "installed files OK"
