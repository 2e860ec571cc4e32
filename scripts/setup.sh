#!/usr/bin/env bash
# Installs what QUILLBOX needs to build, run and test on Debian 12 (as root):
# the packages listed in scripts/packages.txt, one a line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t pkgs < "$here/scripts/packages.txt"
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The setup check reads the package lists too, so fetch them when there are none.
lists=$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null || true)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ -z "$lists" ]; then
  apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Let desktop users open the keypads without root.
if [ -d /etc/udev/rules.d ] && ! cmp -s "$here/packaging/70-quillbox.rules" /etc/udev/rules.d/70-quillbox.rules; then
  install -m 0644 "$here/packaging/70-quillbox.rules" /etc/udev/rules.d/70-quillbox.rules
  udevadm control --reload-rules 2>/dev/null && udevadm trigger --subsystem-match=hidraw 2>/dev/null || true
fi
