#!/usr/bin/env bash
# Installs a built tree under a temporary DESTDIR with the prefix /opt/x, as
# a packager does, and checks what a user gets: every program and its
# settings folder under the prefix, a bin/ entry, a desktop entry, the
# polkit action naming the installed helper and the help reader beside the
# programs; then starts each program from its bin/ entry on the simulated
# board, headless, and checks that it runs, works in the settings folder
# installed beside it and complains of nothing; then runs the README's
# per-user copy of the settings folders there as another user; then ends
# each program by a signal, which it takes as a close of its main window.
# Usage: StagedInstallTest.sh CMAKE SOURCE_DIR BUILD_DIR
set -uo pipefail
cmake=$1 source=$2 build=$3

prefix=/opt/x
stage=$(mktemp -d)
root="$stage/root"
programs="$root$prefix/lib/benchdesk"
windowed=(vexbench ddcprobe flashpen idburner blockmule)
started=()  # ended by cleanup
failures=0

# The processes that run the staged vexbench.
staged_vexbench_pids() {
    for process in /proc/[0-9]*; do
        [[ "$process/exe" -ef "$programs/vexbench" ]] && echo "${process#/proc/}"
    done
}

cleanup() {
    # SIGKILL: a program asked to end by SIGTERM first ends its run.
    for pid in "${started[@]}" $(staged_vexbench_pids); do kill -KILL "$pid" 2>/dev/null; done
    wait
    rm -rf "$stage"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP PIPE  # cleanup ends the programs also when the test is stopped

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! DESTDIR="$root" "$cmake" --install "$build" --prefix "$prefix" >"$stage/install.log" 2>&1; then
    cat "$stage/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi

# What the install holds, before any program runs in it.
for program in "${windowed[@]}" drvprep; do
    [ -x "$programs/$program" ] || fail "$programs/$program is missing"
    [ "$(readlink -f "$root$prefix/bin/$program")" = "$(readlink -f "$programs/$program")" ] ||
        fail "$prefix/bin/$program does not lead to $programs/$program"
    entry="$root$prefix/share/applications/org.benchdesk.$program.desktop"
    grep -qxF "Exec=\"$prefix/bin/$program\"" "$entry" 2>/dev/null || fail "$entry does not start $prefix/bin/$program"
done
[ -x "$programs/drvprep-helper" ] || fail "$programs/drvprep-helper is missing"
[ ! -e "$root$prefix/bin/drvprep-helper" ] || fail "the root helper has a bin/ entry"
# vexbench reads help files through the reader beside it: it runs from
# there and opens the project's help file.
[ ! -e "$root$prefix/bin/help-reader" ] || fail "the help reader has a bin/ entry"
[ "$("$programs/help-reader" "$source/tests/fixtures/help/fixture.chm" </dev/null 2>/dev/null | head -c 1)" = O ] ||
    fail "$programs/help-reader does not open a help file"
policy="$root$prefix/share/polkit-1/actions/org.benchdesk.drvprep-helper.policy"
grep -qF ">$prefix/lib/benchdesk/drvprep-helper<" "$policy" 2>/dev/null ||
    fail "$policy does not name $prefix/lib/benchdesk/drvprep-helper"
diff -r "$source/probe/EdidInit" "$programs/Edid Init" >&2 || fail "\"Edid Init\" differs from the shipped one"
diff -r "$source/flashwriter/main/Initial" "$programs/Initial" >&2 || fail "\"Initial\" differs from the shipped one"

# Each program from its bin/ entry, on the simulated board, each with a
# system folder of its own. drvprep's steps that need root must not run:
# the helper's folder is made writable by others, which drvprep refuses in
# a run as root (in a user's run the folder is not root's, refused as well).
# So drvprep finds its helper beside it, refuses to run it, and then waits
# on the user in its "Not installed" box, as it would on a desktop.
chmod o+w "$programs"
export BENCHDESK_BOARD=sim QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$stage/runtime"
unset BENCHDESK_PROGDIR BENCHDESK_SIM_ISP
mkdir -m 700 "$XDG_RUNTIME_DIR"
declare -A pid_of
for program in "${windowed[@]}" drvprep; do
    mkdir "$stage/$program"
    BENCHDESK_SYSDIR="$stage/$program" "$root$prefix/bin/$program" >/dev/null 2>"$stage/$program.err" &
    pid_of[$program]=$!
    started+=($!)
done

# ddcprobe writes its speed file and flashpen its security file into the
# folders beside them at start-up; drvprep names the installed folder as it
# refuses its root steps there.
for _ in $(seq 100); do
    if [ -e "$programs/Edid Init/Speed.par" ] && [ -e "$programs/Initial/security.cod" ] &&
        grep -qF "skipped: $programs " "$stage/drvprep.err"; then
        break
    fi
    sleep 0.2
done
sleep 1
[ -e "$programs/Edid Init/Speed.par" ] || fail "ddcprobe did not work in the \"Edid Init\" beside it"
[ -e "$programs/Initial/security.cod" ] || fail "flashpen did not work in the \"Initial\" beside it"
grep -qF "skipped: $programs " "$stage/drvprep.err" || fail "drvprep did not look for its helper in $programs"

for program in "${windowed[@]}" drvprep; do
    kill -0 "${pid_of[$program]}" 2>/dev/null || fail "$program ended at start-up"
done

# The README's per-user copy of the settings folders, run as it stands by a
# user other than the one who started flashpen (which left its owner-only
# security.cod beside it): it copies what that user may read and succeeds.
# Run as root, the copy runs as "nobody"; run as another user, the file is
# made unreadable to that user instead.
per_user=$(awk '/^    mkdir -p ~\/benchdesk$/ { copying = 1 } copying && /^$/ { exit } copying { print }' "$source/README.md")
if [[ "$per_user" != *"/usr/local/lib/benchdesk"* ]]; then
    fail "README.md holds no per-user copy of /usr/local/lib/benchdesk"
else
    per_user=${per_user//\/usr\/local/$root$prefix}
    home="$stage/home"
    mkdir -m 755 "$home"
    chmod a+x "$stage"
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        chmod 000 "$programs/Initial/security.cod"
        as_user=()
    fi
    if ! HOME="$home" "${as_user[@]}" bash -euc "$per_user" >"$stage/per-user.log" 2>&1; then
        cat "$stage/per-user.log" >&2
        fail "the README's per-user copy failed after flashpen had started in the install"
    fi
    [ "$(id -u)" -eq 0 ] || chmod 600 "$programs/Initial/security.cod"
    for shipped in "$source/probe/EdidInit/"* "$source/flashwriter/main/Initial/"*; do
        folder=$([ "$(dirname "$shipped")" = "$source/probe/EdidInit" ] && echo "Edid Init" || echo Initial)
        cmp -s "$shipped" "$home/benchdesk/$folder/$(basename "$shipped")" ||
            fail "the per-user copy lacks $folder/$(basename "$shipped")"
    done
    [ ! -e "$home/benchdesk/Initial/security.cod" ] || fail "the per-user copy took the other user's security.cod"
    grep -qxF 'export BENCHDESK_PROGDIR="$HOME/benchdesk"' "$home/.profile" 2>/dev/null ||
        fail "the per-user setup did not name its folder in ~/.profile"
fi

for program in "${windowed[@]}"; do
    if grep -qiE "cannot|no such file|missing|not found|sanitizer|runtime error" "$stage/$program.err"; then
        fail "$program complained on standard error:"
        cat "$stage/$program.err" >&2
    fi
done
# drvprep says which of its steps it skipped, and nothing else (but the
# offscreen platform's note on the box it shows).
if grep -v "^This plugin does not support propagateSizeHints" "$stage/drvprep.err" |
    grep -qv "^drvprep: .* skipped: "; then
    fail "drvprep complained on standard error:"
    cat "$stage/drvprep.err" >&2
fi

# Waits up to 30 s for the started program $1 to end; ended_status is its
# exit status then, "running" when it has not ended.
wait_for_end() {
    for _ in $(seq 300); do
        local state
        state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
        if [ -z "$state" ] || [ "$state" = Z ]; then
            wait "$1"
            ended_status=$?
            return
        fi
        sleep 0.1
    done
    ended_status=running
}

# A signal to end is a close of the main window: each program ends by itself
# (status 0), drvprep too, whose box waiting on the user is answered.
declare -A end_signal=([vexbench]=TERM [ddcprobe]=HUP [flashpen]=TERM [idburner]=HUP [blockmule]=TERM [drvprep]=HUP)
for program in "${windowed[@]}" drvprep; do
    kill "-${end_signal[$program]}" "${pid_of[$program]}"
done
for program in "${windowed[@]}" drvprep; do
    wait_for_end "${pid_of[$program]}"
    [ "$ended_status" = 0 ] ||
        fail "$program did not end by itself on SIG${end_signal[$program]} (status $ended_status)"
done
[ -z "$(staged_vexbench_pids)" ] || fail "drvprep started vexbench as it ended on a signal"

[ "$failures" -eq 0 ] && echo "The staged install under $prefix holds every program, and each starts there"
exit $((failures > 0))
