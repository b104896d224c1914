#!/usr/bin/env bash
# Builds the six programs, drvprep's root helper and vexbench's help reader
# in Release into build/release, without the tests. Jobs:
# $CMAKE_BUILD_PARALLEL_LEVEL, else one per processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"

build="$root/build/release"
programs=(vexbench help-reader drvprep drvprep-helper ddcprobe flashpen idburner blockmule)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${programs[@]}"
echo "Built in $build: ${programs[*]}"
