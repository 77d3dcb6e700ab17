# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by bench/realwindow.sh and bench/peers.sh, which set $watch to the
# built bench/paintwatch first: how both find windows, give them the focus and
# press keys. Windows and the focus are polled every millisecond by paintwatch
# (xdotool's --sync looks every 0.5 s, which a time would measure instead).
#   now                  the wall clock in nanoseconds
#   ms START END         milliseconds from START to END (nanoseconds)
#   window TITLE         waits up to 20 s for a shown top-level window whose
#                        title matches TITLE (an extended regular expression),
#                        prints its id
#   focus WINDOW         gives WINDOW the input focus and waits until it has it
#   press KEY...         presses keys in the focused window

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
window() { timeout 20 "${watch:?}" window "$1"; }
focus() {
    xdotool windowfocus "$1"
    timeout 20 "${watch:?}" focus "$1"
}
press() { xdotool key --clearmodifiers "$@"; }
