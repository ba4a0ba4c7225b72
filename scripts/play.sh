#!/usr/bin/env bash
# Sets the machine up, builds the game and starts it in a window. Extra arguments go to the
# game (for example: scripts/play.sh --phone --size 1600x740).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release
exec build/release/app/devezer "$@"
