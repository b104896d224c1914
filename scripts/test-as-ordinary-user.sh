#!/usr/bin/env bash
# Runs, as an ordinary user, the test suites whose outcome depends on who
# runs them: those that play another user or keep files from the user
# (tests/support/Unprivileged.h, UnopenableDevices.h, tests/platform's
# TestSupport.h). Run as root after scripts/test.sh has built build/test/:
# CI runs as root, where no permission ever fails, so without this run a
# test that passes only for root would go unseen.
#
# The user (benchdesk-tester, made when missing) gets a home and a temporary
# folder of its own, no XDG_RUNTIME_DIR, and the build tree for the run; the
# build tree goes back to its owner afterwards.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # useradd, runuser
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
user=benchdesk-tester

if [ "$(id -u)" -ne 0 ]; then
  echo "test-as-ordinary-user: run it as root (it makes the user and hands it the build tree)" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-as-ordinary-user: no test build in $build (run scripts/test.sh first)" >&2
  exit 2
fi
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
fi

# The suites of every test source that plays another user or keeps files
# from the user.
mapfile -t sources < <(grep -rlE --include='*.cpp' \
  'tests/support/(Unprivileged|UnopenableDevices)\.h|tests/platform/TestSupport\.h' "$root/tests")
mapfile -t suites < <(grep -hoE '^TEST(_F|_P)?\([A-Za-z0-9_]+' "${sources[@]}" | sed -E 's/^[^(]*\(//' | sort -u)
if [ ${#suites[@]} -eq 0 ]; then
  echo "test-as-ordinary-user: found no suite to run" >&2
  exit 1
fi
pattern="^($(IFS='|'; echo "${suites[*]}"))\$"

scratch=$(mktemp -d)
owner=$(stat -c %u:%g "$build")
opened=()  # folders on the way to the tree that had to let others pass
restore() {
  chown -R "$owner" "$build"
  for folder in "${opened[@]}"; do chmod o-x "$folder"; done
  rm -rf "$scratch"
}
trap restore EXIT

mkdir -p "$scratch/home" "$scratch/tmp"
chown -R "$user:" "$scratch"
chmod 0700 "$scratch/home" "$scratch/tmp"
chmod 0755 "$scratch"
chown -R "$user:" "$build"
# The user reaches the sources and the tree through every folder above them.
folder="$root"
while :; do
  if ! runuser -u "$user" -- test -x "$folder"; then
    chmod o+x "$folder"
    opened+=("$folder")
  fi
  [ "$folder" = / ] && break
  folder=$(dirname "$folder")
done

echo "test-as-ordinary-user: ${#suites[@]} suites as $user"
cd "$build"
runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$scratch/home" TMPDIR="$scratch/tmp" USER="$user" \
  LOGNAME="$user" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" -R "$pattern" --output-on-failure -j"$(nproc)"
