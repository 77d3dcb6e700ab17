#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the real quorvale in a real X window (Xvfb) on encrypted log documents,
# pressing keys as a person would, and prints a table (milliseconds, wall clock):
#   enter   Enter in the open dialog to the first screen painted
#   end     Enter, then Ctrl+End every 50 ms, to the view's last change (the end, indexed)
#   ctrlend Ctrl+End, the index complete, to the last line painted
#   launch  `quorvale FILE` started to its first screen painted
#   peak    the peak resident set (VmHWM) of the first program, at its end
#   bench/realwindow.sh [--runs N] [MIB...]   (default: 1 run of 1024 MiB)
# Documents larger than 1 GiB are deleted after their runs (they are quick to make).
# Paints, windows and the focus are seen by bench/paintwatch polling every
# millisecond; the times start before the xdotool that presses the key, so
# include its start-up.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVALE_BUILD:-$root/build}
quorvale=$build/reader/quorvale admin=$build/admin/quorvale-admin watch=$build/bench/paintwatch
runs=1 sizes=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift ;;
        -h|--help) sed -n '4,15p' "$0"; exit 0 ;;
        *) sizes+=("$1") ;;
    esac
    shift
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1024)
for program in "$quorvale" "$admin" "$watch"; do
    [ -x "$program" ] || { echo "realwindow.sh: build $program first (scripts/bench builds it)" >&2; exit 1; }
done
if [ -z "${QUORVALE_IN_XVFB:-}" ]; then
    export QUORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --runs "$runs" "${sizes[@]}"
fi
# shellcheck source=bench/benchdata.sh
source "$root/bench/benchdata.sh"
# shellcheck source=bench/xwindow.sh
source "$root/bench/xwindow.sh"
bench_setup "$admin"
export QT_QPA_PLATFORM=xcb
unset QT_FATAL_WARNINGS

text=(0.1 0.35 0.5 0.3)    # inside the text area, below its first lines
view=(0.02 0.14 0.955 0.77) # the text area with its scroll bars
# Presses keys in the main window and prints when the view has changed.
changed_after() {
    local watcher start
    "$watch" change "$main" "${view[@]}" > "$work/changed" & watcher=$!
    sleep 0.3
    start=$(now)
    press "$@"
    wait "$watcher"
    ms "$start" "$(cat "$work/changed")"
}
# Ctrl+End goes to the end indexed so far: pressed every 50 ms until the view
# stops changing, it prints when the view painted the true end.
to_end() {
    local presser
    "$watch" settle "$main" "${view[@]}" 2000 > "$work/settled" & watcher=$!
    sleep 0.1
    rm -f "$work/stop"
    while [ ! -e "$work/stop" ]; do press ctrl+End; sleep 0.05; done >/dev/null & presser=$!
    wait "$watcher"
    touch "$work/stop" # a key is never cut off between its press and release
    wait "$presser"
    cat "$work/settled"
}
quit() {
    local peak
    peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$1/status")
    press ctrl+x
    timeout 20 tail --pid="$1" -f /dev/null || kill "$1"
    wait "$1" || true
    echo "$peak"
}

printf '%-8s %5s %8s %8s %8s %8s %8s\n' MiB run enter end ctrlend launch peak_MiB
for mib in "${sizes[@]}"; do
    bench_log "$admin" "$mib"
    for ((run = 1; run <= runs; run++)); do
        "$quorvale" & pid=$!
        main=$(window '^Quorvale$')
        focus "$main"
        press ctrl+u
        dialog=$(window '^Open a UNICODE File$')
        xdotool windowmove "$dialog" 0 1000 # off the screen: only the main window is watched
        focus "$dialog"
        xdotool type --delay 5 "$document"
        "$watch" change "$main" "${text[@]}" > "$work/painted" & watcher=$!
        sleep 0.3
        start=$(now)
        press Return
        wait "$watcher"
        enter=$(ms "$start" "$(cat "$work/painted")")
        focus "$main"
        end=$(ms "$start" "$(to_end)")
        changed_after ctrl+Home >/dev/null
        ctrlend=$(changed_after ctrl+End)
        peak=$(quit "$pid")

        timeout 20 "$watch" text '^Quorvale$' "${text[@]}" > "$work/launched" & watcher=$!
        sleep 0.3
        start=$(now)
        "$quorvale" "$document" & pid=$!
        launch=- # a build that does not open FILE shows an empty window
        wait "$watcher" && launch=$(ms "$start" "$(cat "$work/launched")")
        focus "$(window '^Quorvale$')"
        quit "$pid" >/dev/null
        printf '%-8s %5s %8s %8s %8s %8s %8s\n' "$mib" "$run" "$enter" "$end" "$ctrlend" "$launch" "$peak"
    done
    [ "$mib" -le 1024 ] || rm -f "$document"
done
