#!/usr/bin/env bash
# Renders every window of the six programs offscreen on the simulated board,
# one PNG per window and per tab, into a folder (docs/screenshots unless one
# is given): the window tests' layout and name checks save each view they
# check, in the state the tests leave the windows (after a page read where
# there is data). Faults the checks find are reported; the pictures are
# written all the same. The six window tests are built (and with them the
# widget kit's tests, which own the precompiled header they share), in
# Release, in build/release beside the programs (jobs:
# $CMAKE_BUILD_PARALLEL_LEVEL, else one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"

out=$(mkdir -p "${1:-$root/docs/screenshots}" && cd "${1:-$root/docs/screenshots}" && pwd)
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null

# program, test executable (relative to the build folder)
programs=(
  "vexbench tests/bench/bench_tests"
  "drvprep tests/setup/setup_tests"
  "ddcprobe tests/probe/probe_window_tests"
  "flashpen tests/flashwriter/flashwriter_window_tests"
  "idburner tests/burner/idburner/idburner_window_tests"
  "blockmule tests/burner/blockmule/blockmule_window_tests"
)
targets=()
for entry in "${programs[@]}"; do targets+=("$(basename "${entry#* }")"); done
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export BENCHDESK_SCREENSHOTS="$out"
status=0
for entry in "${programs[@]}"; do
  program=${entry%% *}
  rm -rf "${out:?}/$program"
  if ! "$build/${entry#* }" --gtest_filter='*EveryWindowFitsAndNamesItsControls*' >"$out/$program.log" 2>&1; then
    echo "screenshots: the layout check found faults in $program's windows (see $out/$program.log)" >&2
    status=1
  else
    rm -f "$out/$program.log"
  fi
  echo "screenshots: $(find "$out/$program" -name '*.png' | wc -l) pictures of $program in $out/$program"
done
exit $status
