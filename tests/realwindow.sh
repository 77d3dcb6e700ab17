#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real quorvale binary in a real X window (Xvfb), only with key
# presses as a person would, and checks the document it saves byte for byte.
#   realwindow.sh QUORVALE QUORVALE_ADMIN SCREENSHOT_DIR
set -euo pipefail

quorvale=$1 admin=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool import convert iconv xclip python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ -z "${QUORVALE_IN_XVFB:-}" ]; then
    export QUORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap '[ "${KEEP_WORK:-}" ] && echo "work: $work" || rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/run" "$work/config" "$work/system" "$shots"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/system
export QT_QPA_PLATFORM=xcb
# Qt's own file dialogs and palette, whatever the caller's desktop asks for.
unset QT_FATAL_WARNINGS QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME

password=Admin-Pass7
printf 'k3yforthewindowtest\n' > "$work/key.txt"
printf '%s\n' "$password" | "$admin" init --password-stdin --hash-strength minimum \
    --key-file "$work/key.txt" --start-folder "$work/docs" >/dev/null
printf '09:00 backup started\r\n09:42 backup finished, 0 errors\r\n09:43 caf\xe9 \x80 report sent\r\n' \
    > "$work/docs/plain.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --ascii "$work/docs/plain.txt" "$work/expected.uni"
# A longer document for Go to Line: "line 1" ... "line 400".
seq -f 'line %g' 400 > "$work/lines.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --ascii "$work/lines.txt" "$work/docs/lines.uni"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a window with exactly this title and prints its id.
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) \
        || fail "no window \"$1\""
    echo "$id"
}
gone() {
    local i
    for i in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$1\" did not close"
}
focus() { xdotool windowfocus --sync "$1"; }
press() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
shot() { sleep 0.5; import -window "$1" "$shots/$2.png"; }
# How a window looks: a digest of its pixels.
looks() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
# Waits until the window looks the same three times in a row: a command it is
# still running (an open paints "Opening ..." first) would take the next key
# press. The first look waits a moment, so the dialog's return has reached it.
settle() {
    local i last= now same=0
    sleep 0.3
    for i in $(seq 60); do
        now=$(looks "$1")
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
}
# Presses keys that open the file dialog called title, types path there and confirms it.
choose_file() {
    local keys=$1 title=$2 path=$3 dialog
    focus "$main"
    press "$keys"
    dialog=$(window "$title")
    focus "$dialog"
    type_text "$path"
    press Return
    gone "$title"
    settle "$main"
}
# show COMMAND...: runs COMMAND, the program, in the background (pid) and waits
# until its window (main) shows what it opened, focused.
show() {
    "$@" & pid=$!
    main=$(window Quorvale)
    focus "$main"
    settle "$main"
}
wait_exit() {
    local i
    for i in $(seq 100); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    kill "$1"; fail "quorvale did not exit"
}

# The administrator: log in, open the plain log, encrypt it, save it as a document.
"$quorvale" & pid=$!
main=$(window Quorvale)
focus "$main"
press ctrl+l
dialog=$(window "Log In")
focus "$dialog"
type_text "$password"
shot "$dialog" login
press alt+o
gone "Log In"

choose_file ctrl+n "Open an ASCII File" "$work/docs/plain.txt"

focus "$main"
press ctrl+e
shot "$main" administrator-encrypted
choose_file ctrl+a "Save File" "$work/docs/published.uni"
for i in $(seq 50); do [ -s "$work/docs/published.uni" ] && break; sleep 0.1; done

focus "$main"
press ctrl+q
press ctrl+x
wait_exit "$pid" || fail "quorvale exited with status $?"
cmp "$work/expected.uni" "$work/docs/published.uni" || fail "the saved document differs from the expected encryption"

# A reader: the new document opens decrypted; the About dialog; exit.
"$quorvale" & pid=$!
main=$(window Quorvale)
choose_file ctrl+u "Open a UNICODE File" "$work/docs/published.uni"
focus "$main"
shot "$main" reader-decrypted

# Find a word typed in other case; Esc, then Ctrl+C copies the match as the
# document has it. In the find field Ctrl+A and Ctrl+X edit the field (the
# window's Save As and Exit elsewhere): what was typed first is replaced.
press ctrl+f
type_text "zzz"
press ctrl+a ctrl+x
type_text "backup"
press ctrl+a
type_text "ERRORS"
press Return
shot "$main" reader-find
press Escape
press ctrl+c
sleep 0.3
copied=$(timeout 5 xclip -selection clipboard -o) || fail "nothing on the clipboard after Ctrl+C"
[ "$copied" = errors ] || fail "Ctrl+C after find copied \"$copied\", not the match \"errors\""

# Go to Line brings a line that was off the screen to the middle: a click at
# the text area's middle row lands on it (give or take a few lines).
choose_file ctrl+u "Open a UNICODE File" "$work/docs/lines.uni"
focus "$main"
press ctrl+g
type_text "150"
press Return
settle "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
press Home shift+End ctrl+c
sleep 0.3
middle=$(timeout 5 xclip -selection clipboard -o) || fail "nothing on the clipboard after a click"
middle=${middle#line }
[ "$middle" -ge 145 ] && [ "$middle" -le 155 ] \
    || fail "Go to Line 150 left line $middle at the text area's middle, not about 150"

press alt+a
sleep 0.3
press a
dialog=$(window About)
shot "$dialog" about
focus "$dialog"
press Return
gone About

focus "$main"
press ctrl+x
wait_exit "$pid" || fail "quorvale exited with status $?"
# A reader who names the document on the command line: it is open at once,
# decrypted; selected to the end and copied, it is the plain log.
"$quorvale" "$work/docs/published.uni" & pid=$!
main=$(window Quorvale)
focus "$main"
shot "$main" reader-command-line
if command -v xclip >/dev/null; then
    press ctrl+shift+End ctrl+c
    sleep 0.5
    xclip -o -selection clipboard > "$work/copied.txt"
    iconv -f windows-1252 -t UTF-8 "$work/docs/plain.txt" | cmp - "$work/copied.txt" \
        || fail "quorvale FILE does not show the decrypted document"
fi
press ctrl+x
wait_exit "$pid" || fail "quorvale FILE exited with status $?"

# A plain log opened as a document: garbage, and the note above it says why.
"$quorvale" "$work/docs/plain.txt" & pid=$!
main=$(window Quorvale)
focus "$main"
shot "$main" reader-not-text
press ctrl+x
wait_exit "$pid" || fail "quorvale FILE exited with status $?"

# Log levels highlighted on a light palette (Qt's own) and on a dark one (GTK's
# Adwaita dark through Qt's gtk3 platform theme, qt6-gtk-platformtheme):
# measured from the screenshots' pixels, every line's text reads on its
# background at 4.5:1 or more and the tints stand apart from a plain line.
printf '%s\n' '09:27:10 INFO  upstream app-2 answered in 12 ms' \
    '09:27:13 ERROR upstream app-2 timed out after 30 s' \
    '09:27:13 WARN  retrying GET /api/orders on app-1' \
    '09:27:13 DEBUG app-1 pool: 3 of 8 connections busy' \
    '09:27:14 INFO  upstream app-2 marked down' > "$work/levels.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --ascii "$work/levels.txt" "$work/docs/levels.uni"
# palette_row NAME COMMAND...: COMMAND runs quorvale on the document.
palette_row() {
    local palette=$1
    shift
    show "$@" "$work/docs/levels.uni"
    shot "$main" "highlight-$palette"
    convert "$shots/highlight-$palette.png" -depth 8 "ppm:$work/highlight-$palette.ppm"
    python3 "$here/support/linecontrast.py" "$work/highlight-$palette.ppm" "$palette" plain error warning dim plain \
        || fail "highlighted lines on the $palette palette do not read as they must (above)"
    press ctrl+x
    wait_exit "$pid" || fail "quorvale on the $palette palette exited with status $?"
}
palette_row light "$quorvale"
palette_row dark env GTK_THEME=Adwaita:dark "$quorvale" -platformtheme gtk3

# changed WINDOW LOOK MESSAGE: waits at most five seconds until the window
# looks other than LOOK (from looks), or fails with MESSAGE.
changed() {
    local i
    for i in $(seq 50); do
        [ "$(looks "$1")" != "$2" ] && return 0
        sleep 0.1
    done
    fail "$3"
}
# copied_is TEXT MESSAGE: after Ctrl+C the clipboard holds TEXT, else fails
# with MESSAGE and what it holds.
copied_is() {
    local copied
    sleep 0.3
    copied=$(timeout 5 xclip -selection clipboard -o) || copied="(nothing)"
    [ "$copied" = "$1" ] || fail "$2 copied \"$copied\", not \"$1\""
}

# Follow: a document appended to while shown, more lines than the window
# shows. After Ctrl+End the lines appended show and the caret stays on the
# end, so Shift+Home, Ctrl+C copies the new last line.
seq -f 'line %g' 200 > "$work/growing.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --ascii "$work/growing.txt" "$work/docs/growing.uni"
show "$quorvale" "$work/docs/growing.uni"
press ctrl+End
settle "$main"
before=$(looks "$main")
printf 'line 201\n09:31 appended while shown' > "$work/more.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --append --ascii "$work/more.txt" "$work/docs/growing.uni"
changed "$main" "$before" "the lines appended to the shown document did not show"
settle "$main"
shot "$main" reader-follow
press shift+Home ctrl+c
copied_is "09:31 appended while shown" "Ctrl+End, an append, Shift+Home, Ctrl+C"
press ctrl+x
wait_exit "$pid" || fail "quorvale exited with status $?"

# The filter pane: Ctrl+Shift+F, "ERROR", Enter applies it and moves to the
# first matching line, off the first screen; Enter there puts the main view's
# caret at that line's start, so Shift+End, Ctrl+C copies it.
{
    seq -f 'line %g' 149
    echo '09:27:13 ERROR upstream app-2 timed out after 30 s'
    seq -f 'line %g' 151 239
    echo '09:40:02 ERROR upstream app-3 refused'
    seq -f 'line %g' 241 300
} > "$work/errors.txt"
printf '%s\n' "$password" | "$admin" encrypt --password-stdin --ascii "$work/errors.txt" "$work/docs/errors.uni"
show "$quorvale" "$work/docs/errors.uni"
press ctrl+shift+f
type_text "ERROR"
press Return
settle "$main"
press Return
settle "$main"
shot "$main" reader-filter
press shift+End ctrl+c
copied_is "09:27:13 ERROR upstream app-2 timed out after 30 s" \
    "The filter pane's Enter on its first line, Shift+End, Ctrl+C"
press ctrl+x
wait_exit "$pid" || fail "quorvale exited with status $?"

# What a screen reader sees, through AT-SPI on a private session bus (which
# starts the accessibility bus and its registry when asked for them): the text
# area is "Document text", and after End Shift+Left Shift+Left its caret is
# the selection's moving end, two before the first line's end, not the anchor.
atspi_python=
for py in /usr/bin/python3 python3; do
    if command -v "$py" >/dev/null && "$py" "$here/atspi_probe.py" import 2>/dev/null; then
        atspi_python=$py
        break
    fi
done
if [ -z "$atspi_python" ] || ! command -v dbus-run-session >/dev/null \
    || [ ! -e /usr/share/dbus-1/services/org.a11y.Bus.service ]; then
    echo "SKIP: AT-SPI (at-spi2-core, python3-gi, gir1.2-atspi-2.0) is not installed; the rest passed"
    exit 77
fi
atspi_row() {
    set -euo pipefail
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    "$quorvale" "$work/docs/published.uni" & pid=$!
    main=$(window Quorvale)
    focus "$main"
    settle "$main"
    press End shift+Left shift+Left
    settle "$main"
    timeout 20 "$atspi_python" "$here/atspi_probe.py" check \
        || fail "AT-SPI does not show the text area and its caret as a screen reader needs"
    press ctrl+x
    wait_exit "$pid" || fail "quorvale exited with status $?"
}
export -f atspi_row window focus press fail looks settle wait_exit
export quorvale work here atspi_python
timeout 60 dbus-run-session -- bash -c atspi_row || {
    status=$?
    [ "$status" -eq 124 ] && fail "the AT-SPI row did not finish within 60 seconds"
    exit "$status"
}

echo "PASS: document saved byte for byte; screenshots in $shots"
