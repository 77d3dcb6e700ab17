#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times other log readers on the plain log beside Quorvale on the same lines
# encrypted (twice the bytes), and prints the ratios (wall clock, one run):
#   glogg   launched under Xvfb to its window settling (indexed and shown)
#   lnav    lnav -n -c ':goto 100%' (headless, the whole file indexed) to its exit
#   less    less +G in a tmux pane to the last line on the screen
#   quorvale  `quorvale FILE` launched under Xvfb, Ctrl+End every 50 ms from
#             its window's mapping, to the view's last change (indexed, last line shown)
# Both windows are found, and watched, by bench/paintwatch polling every
# millisecond (bench/xwindow.sh), so neither time waits on a slower poll.
# Installs the Debian packages glogg, lnav, less and tmux if missing (they are
# not among the project's packages: only this script needs them); with
# --no-install it times only the readers that are there.
#   bench/peers.sh [--no-install] [MIB]   (default 1024: a 1 GiB document, a 512 MiB log)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVALE_BUILD:-$root/build}
watch=$build/bench/paintwatch
options=()
[ "${1:-}" = --no-install ] && { options=(--no-install); shift; }
mib=${1:-1024}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for pkg in glogg lnav less tmux; do
    installed "$pkg" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ] && [ ${#options[@]} -eq 0 ]; then
    echo "peers.sh: installing ${missing[*]}" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
elif [ ${#missing[@]} -gt 0 ]; then
    echo "peers.sh: not installed, not timed: ${missing[*]}" >&2
fi
if [ -z "${QUORVALE_IN_XVFB:-}" ]; then
    export QUORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "${options[@]}" "$mib"
fi
# shellcheck source=bench/benchdata.sh
source "$root/bench/benchdata.sh"
# shellcheck source=bench/xwindow.sh
source "$root/bench/xwindow.sh"
bench_setup "$build/admin/quorvale-admin"
bench_log "$build/admin/quorvale-admin" "$mib" plain
export HOME=$work/home # the peers' settings and caches start empty
mkdir -p "$HOME"

time_quorvale() {
    local start pid id presser settled
    start=$(now)
    QT_QPA_PLATFORM=xcb "$build/reader/quorvale" "$document" >/dev/null & pid=$!
    id=$(window '^Quorvale$')
    focus "$id"
    # Each Ctrl+End goes to the end known so far.
    while [ ! -e "$work/stop" ]; do press ctrl+End; sleep 0.05; done >/dev/null & presser=$!
    settled=$("$watch" settle "$id" 0.02 0.14 0.955 0.77 2000)
    touch "$work/stop"
    wait "$presser"
    kill "$pid"
    ms "$start" "$settled"
}

time_glogg() {
    local start pid id settled
    start=$(now)
    QT_QPA_PLATFORM=xcb glogg "$plain" >/dev/null 2>&1 & pid=$!
    id=$(window glogg)
    settled=$("$watch" settle "$id" 0 0 1 1 3000)
    kill "$pid"
    ms "$start" "$settled"
}

time_lnav() {
    local start
    start=$(now)
    lnav -n -c ':goto 100%' "$plain" >/dev/null
    ms "$start" "$(now)"
}

time_less() {
    local start last
    last=$(tail -n 1 "$plain" | tr -d '\r')
    tmux -L bench new-session -d -x 160 -y 50 -s bench
    start=$(now)
    tmux -L bench respawn-pane -k -t bench "less +G '$plain'"
    until tmux -L bench capture-pane -p -t bench | grep -qF "$last"; do sleep 0.002; done
    ms "$start" "$(now)"
    tmux -L bench kill-server
}

quorvale=$(time_quorvale)
glogg=- lnav=- less=-
installed glogg && glogg=$(time_glogg)
installed lnav && lnav=$(time_lnav)
installed less && installed tmux && less=$(time_less)

echo "$(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GiB; log $(($(stat -c %s "$plain") >> 20)) MiB," \
    "document $(($(stat -c %s "$document") >> 20)) MiB; milliseconds, wall clock, one run"
printf '%-10s %-9s %8s %12s\n' reader reads ms quorvale_x
row() {
    local ratio=-
    [ "$3" != - ] && ratio=$(awk -v q="$quorvale" -v t="$3" 'BEGIN { printf "%.2f", q / t }')
    printf '%-10s %-9s %8s %12s\n' "$1" "$2" "$3" "$ratio"
}
row quorvale document "$quorvale"
row glogg log "$glogg"
row lnav log "$lnav"
row less log "$less"
