#!/usr/bin/env bash
# Installs what is missing, builds QUILLBOX and starts it as the user who ran
# this. A desktop user needs sudo rights, used for installing only.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "QUILLBOX needs a graphical session: run this from a terminal of the desktop (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/setup.sh
elif ! bash scripts/setup.sh --check; then
  if ! command -v sudo >/dev/null; then
    echo "Installing what QUILLBOX needs takes root: run 'bash scripts/setup.sh' as root once, then this again." >&2
    exit 1
  fi
  echo "Installing what QUILLBOX needs (sudo asks for your password):"
  sudo bash scripts/setup.sh
fi
cmake -S . -B build -DQUILLBOX_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./build/QUILLBOX
