#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test. Extra arguments go to ctest
# (for example: scripts/test.sh -L core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev -DDEVEZER_TESTS=ON
cmake --build --preset dev
ctest --preset dev "$@"
