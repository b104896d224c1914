#!/usr/bin/env bash
# Builds vexbench and starts it. Set BENCHDESK_BOARD=sim to talk to the simulated board.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ ! -x "$build/vexbench" ]; then
  echo "vexbench does not exist yet: only its libraries and tests are built so far." >&2
  exit 1
fi
exec "$build/vexbench" "$@"
