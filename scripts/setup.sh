#!/usr/bin/env bash
# Installs what QUILLBOX needs to build, run and test on Debian 12 (as root):
# the packages listed in scripts/packages.txt, one a line, and the keypad
# access rule. With --check it changes nothing and only tells, by its exit
# status, whether anything is left to do (1) or not (0); that needs no root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t pkgs < "$here/scripts/packages.txt"
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The setup check reads the package lists too, so fetch them when there are none.
lists=$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null || true)
rule_due=false
if [ -d /etc/udev/rules.d ] && ! cmp -s "$here/packaging/70-quillbox.rules" /etc/udev/rules.d/70-quillbox.rules; then
  rule_due=true
fi

if [ "${1:-}" = --check ]; then
  [ ${#missing[@]} -eq 0 ] && [ -n "$lists" ] && [ "$rule_due" = false ]
  exit
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ -z "$lists" ]; then
  apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Let desktop users open the keypads without root.
if [ "$rule_due" = true ]; then
  install -m 0644 "$here/packaging/70-quillbox.rules" /etc/udev/rules.d/70-quillbox.rules
  udevadm control --reload-rules 2>/dev/null && udevadm trigger --subsystem-match=hidraw 2>/dev/null || true
elif [ ! -d /etc/udev/rules.d ]; then
  echo "setup: no udev on this machine (/etc/udev/rules.d is missing), so the keypad access rule was not installed: only root can open the keypads here." >&2
fi
