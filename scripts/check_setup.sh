#!/usr/bin/env bash
# check_setup.sh <build dir> [package list]
# Fails when the CMake configuration in <build dir> uses a file that no package
# of the list (default scripts/packages.txt) or of its dependencies provides:
# a clean machine that ran scripts/setup.sh could not configure the same way.
# Checked: every package config directory (*_DIR), every library found through
# pkg-config (pkgcfg_lib_*) and every tool found by path (compiler, make, ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check_setup.sh <build dir> [package list]}" && pwd)
list=${2:-$here/scripts/packages.txt}
cache=$build/CMakeCache.txt

mapfile -t pkgs < "$list"
declare -A installed
while IFS= read -r p; do
  installed[$p]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
           --no-breaks --no-replaces --no-enhances "${pkgs[@]}" |
         grep -v '^ ' | sed -e 's/:.*//' -e 's/^<\(.*\)>$/\1/')

if [ ${#installed[@]} -eq 0 ]; then
  echo "check_setup: apt-cache knows none of the listed packages (run apt-get update)" >&2
  exit 1
fi

# Every entry to check, with the file CMake read for it.
names=()
files=()
while IFS= read -r line; do
  name=${line%%:*}
  value=${line#*=}
  case $value in /*) ;; *) continue ;; esac # relative or *-NOTFOUND
  case $value in "$here"/* | "$build"/*) continue ;; esac
  case $line in
    *_DIR:PATH=*)
      # The directory is shared; the config file in it is what CMake read.
      base=${name%_DIR}
      file=$value/${base}Config.cmake
      [ -e "$file" ] || file=$value/$(tr '[:upper:]' '[:lower:]' <<<"$base")-config.cmake ;;
    *:FILEPATH=*) file=$value ;;
    *) continue ;;
  esac
  names+=("$name")
  files+=("$file")
done < <(grep -E '^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=' "$cache")
if [ ${#files[@]} -eq 0 ]; then
  echo "check_setup: nothing to check in $cache" >&2
  exit 1
fi

# Where a package may list each file: as CMake found it, the file it links
# to, and that file outside /usr (merged /usr: listed under /bin or /lib).
candidates() {
  local real
  real=$(realpath -e "$1") || return 0
  printf '%s\n' "$1" "$real" "${real#/usr}"
}
# One query for all files: "pkg:amd64, other: /path" per owned path.
declare -A owner
while IFS= read -r line; do
  owner[${line#*: }]=$(sed 's/: \/.*//' <<<"$line" | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//')
done < <(for f in "${files[@]}"; do candidates "$f"; done | sort -u |
         xargs -d '\n' dpkg-query -S 2>/dev/null | grep -v '^diversion by')

failed=0
for i in "${!files[@]}"; do
  name=${names[$i]}
  file=${files[$i]}
  if [ ! -e "$file" ]; then
    echo "check_setup: $name: $file does not exist" >&2
    failed=1
    continue
  fi
  own=""
  while IFS= read -r c; do
    own=${owner[$c]:-}
    [ -n "$own" ] && break
  done < <(candidates "$file")
  ok=""
  for o in $own; do
    [ -n "${installed[$o]:-}" ] && ok=$o && break
  done
  if [ -n "$ok" ]; then
    echo "check_setup: $name: $file ($ok)"
  elif [ -z "$own" ]; then
    echo "check_setup: $name: $file belongs to no Debian package" >&2
    failed=1
  else
    echo "check_setup: $name: $file comes from" $own", which the setup list does not install" >&2
    failed=1
  fi
done
exit "$failed"
