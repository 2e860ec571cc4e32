#!/usr/bin/env bash
# Installs what is missing, builds QUILLBOX and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DQUILLBOX_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./build/QUILLBOX
