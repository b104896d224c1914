#!/usr/bin/env bash
# Runs, as an ordinary user, the test suites whose outcome depends on who
# runs them: those that play another user or keep files from the user
# (tests/support/Unprivileged.h, UnopenableDevices.h, tests/platform's
# TestSupport.h). Run as root after scripts/test.sh has built build/test/:
# CI runs as root, where no permission ever fails, so without this run a
# test that passes only for root would go unseen.
#
# The user (benchdesk-tester, made when missing) gets a home and a temporary
# folder of its own, no XDG_RUNTIME_DIR, and the build tree for the run.
# Afterwards every path of the tree goes back to the owner it had (a mixed
# tree stays mixed; a file the run made goes to the checkout's owner), the
# folders opened for the user on the way to it get their modes back, and the
# home and temporary folder go.
#
# One run at a time: a second waits for the first, as two at once would fail
# each other's suites. What a run changes is written down before it changes
# it, in a fixed place outside the tree ($place below), so a run killed
# before it could give the tree back (a CI time-out's SIGKILL) is undone at
# the next run's start, its test processes ended first. SIGTERM or SIGINT
# ends the tests with the script.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # useradd, runuser
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
user=benchdesk-tester
place=/var/lib/benchdesk-tester
state="$place/state"     # root's alone: the lock's holder and what the run changed
scratch="$place/scratch" # the user's home and temporary folder

say() { echo "test-as-ordinary-user: $*" >&2; }

if [ "$(id -u)" -ne 0 ]; then
  say "run it as root (it makes the user and hands it the build tree)"
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  say "no test build in $build (run scripts/test.sh first)"
  exit 2
fi
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
fi

mkdir -p "$state"
chmod 0755 "$place"
chmod 0700 "$state"
exec 9>>"$place/lock"
if ! flock -n 9; then
  say "another run ($(cat "$state/holder" 2>/dev/null || echo "starting")) has the user $user and" \
    "its build tree; waiting for it to end (two runs at once would fail each other's suites)"
  flock 9
fi
echo "pid $$ on $build" >"$state/holder"

# The user's processes in a run's test session, by /proc: a test may leave
# the session's process group, not the session. (The session's first
# process, runuser, is root's and ends with them.)
session_processes() {
  local file line fields pid
  for file in /proc/[0-9]*/stat; do
    { read -r line <"$file"; } 2>/dev/null || continue
    read -r -a fields <<<"${line##*) }"  # after the name, which may hold blanks
    [ "${fields[3]:-}" = "$1" ] || continue
    pid=${file#/proc/}
    pid=${pid%/stat}
    [ "$(stat -c %U "/proc/$pid" 2>/dev/null)" = "$user" ] && echo "$pid"
  done
  return 0
}

end_tests() {
  [ -s "$state/session" ] || return 0
  local session pids
  session=$(cat "$state/session")
  pids=$(session_processes "$session")
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    for _ in $(seq 50); do
      [ -z "$(session_processes "$session")" ] && break
      sleep 0.1
    done
    pids=$(session_processes "$session")
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  rm -f "$state/session"
}

# Gives back what $state says a run changed, this run's or one killed
# before it could; each record is kept until its step is done.
give_back() {
  end_tests
  if [ -f "$state/owners" ]; then
    local tree newOwner record owner
    tree=$(cat "$state/tree")
    newOwner=$(cat "$state/new-owner")
    # What the run made goes to the checkout's owner, then every path that
    # was there before to its own.
    find "$tree" -user "$user" -exec chown -h "$newOwner" {} + 2>/dev/null || true
    rm -rf "$state/by-owner"
    mkdir "$state/by-owner"
    while IFS= read -r -d '' record; do
      printf '%s\0' "${record#* }" >>"$state/by-owner/${record%% *}"
    done <"$state/owners"
    for owner in "$state/by-owner"/*; do
      [ -e "$owner" ] || continue
      xargs -0 -r chown -h -- "${owner##*/}" <"$owner" 2>/dev/null || true
    done
    rm -rf "$state/by-owner" "$state/owners" "$state/tree" "$state/new-owner"
  fi
  if [ -f "$state/opened" ]; then
    local record
    while IFS= read -r -d '' record; do
      chmod "${record%% *}" "${record#* }" 2>/dev/null || true
    done <"$state/opened"
    rm -f "$state/opened"
  fi
  rm -rf "$scratch"
}

if [ -e "$state/session" ] || [ -e "$state/owners" ] || [ -e "$state/opened" ] || [ -e "$scratch" ]; then
  say "an earlier run ended before it gave back what it changed; giving it back now"
fi
give_back
trap 'give_back; rm -f "$state/holder"' EXIT
trap 'say "stopped by SIGTERM: ending the tests"; exit 143' TERM
trap 'say "stopped by SIGINT: ending the tests"; exit 130' INT

# The suites of every test source that plays another user or keeps files
# from the user.
mapfile -t sources < <(grep -rlE --include='*.cpp' \
  'tests/support/(Unprivileged|UnopenableDevices)\.h|tests/platform/TestSupport\.h' "$root/tests")
mapfile -t suites < <(grep -hoE '^TEST(_F|_P)?\([A-Za-z0-9_]+' "${sources[@]}" | sed -E 's/^[^(]*\(//' | sort -u)
if [ ${#suites[@]} -eq 0 ]; then
  say "found no suite to run"
  exit 1
fi
pattern="^($(IFS='|'; echo "${suites[*]}"))\$"

# Lend the tree: its owners written down first (complete before any changes).
echo "$build" >"$state/tree"
stat -c %u:%g "$root" >"$state/new-owner"
find "$build" -printf '%U:%G %p\0' >"$state/owners.new"
mv "$state/owners.new" "$state/owners"
chown -R -h "$user:" "$build"

mkdir -p "$scratch/home" "$scratch/tmp"
chown -R "$user:" "$scratch"
chmod 0700 "$scratch/home" "$scratch/tmp"
chmod 0755 "$scratch"

# The user reaches the sources, the tree and its own folders through every
# folder above them; a folder opened for it has its mode written down first.
open_way() {
  local folder=$1
  while :; do
    if ! runuser -u "$user" -- test -x "$folder"; then
      printf '%s %s\0' "$(stat -c %a "$folder")" "$folder" >>"$state/opened"
      chmod o+x "$folder"
    fi
    [ "$folder" = / ] && break
    folder=$(dirname "$folder")
  done
}
open_way "$(dirname "$build")"
open_way "$scratch"

say "${#suites[@]} suites as $user"
cd "$build"
# A session of their own, so the tests end with the script however it is
# stopped; its id is written down by the session itself, before anything
# runs in it. The lock stays with the script.
# shellcheck disable=SC2016  # $$ and $1 are the session's own
setsid sh -c 'echo "$$" >"$1"; shift; exec "$@"' sh "$state/session" \
  runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$scratch/home" TMPDIR="$scratch/tmp" USER="$user" \
  LOGNAME="$user" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" -R "$pattern" --output-on-failure -j"$(nproc)" 9>&- &
tests=$!
status=0
wait "$tests" || status=$?
exit "$status"
