#!/usr/bin/env bash
# test_setup_check.sh <source dir> <build dir>
# The setup check must catch what a clean machine would miss: a package left
# out of the setup list, or a file that no Debian package provides.
set -euo pipefail
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_failure <what> <package list> <build dir> <text the report must hold>
expect_failure() {
  local out
  if out=$(bash "$src/scripts/check_setup.sh" "$3" "$2" 2>&1); then
    fail "$1: the check passed"
  fi
  grep -qF -- "$4" <<<"$out" || fail "$1: no \"$4\" in:"$'\n'"$out"
}

# Left out of the list: the Qt translation tools' CMake files, hidapi.
for drop in "qttools5-dev|Qt5LinguistTools_DIR" "libhidapi-dev|pkgcfg_lib_HIDAPI_hidapi-hidraw"; do
  pkg=${drop%%|*}
  grep -vxF "$pkg" "$src/scripts/packages.txt" >"$tmp/list"
  expect_failure "without $pkg" "$tmp/list" "$build" "${drop#*|}: "
done

# A package config that no package installed, as one installed by hand would be.
mkdir -p "$tmp/build" "$tmp/Handmade"
touch "$tmp/Handmade/HandmadeConfig.cmake"
cp "$build/CMakeCache.txt" "$tmp/build/"
echo "Handmade_DIR:PATH=$tmp/Handmade" >>"$tmp/build/CMakeCache.txt"
expect_failure "hand-installed package" "$src/scripts/packages.txt" "$tmp/build" \
  "Handmade_DIR: $tmp/Handmade/HandmadeConfig.cmake belongs to no Debian package"
echo "setup check OK"
