#!/usr/bin/env bash
# Builds the programs in Release (build-release.sh) and starts vexbench. Set
# BENCHDESK_BOARD=sim to talk to the simulated board.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build-release.sh"
exec "$root/build/release/vexbench" "$@"
