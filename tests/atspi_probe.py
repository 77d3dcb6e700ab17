# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of a running quorvale, through AT-SPI.

    atspi_probe.py check   finds the text area, checks its name, and that its
                           caret is two characters before the first line's
                           end with the selection running from there to the
                           line's end; a status bar's Caps Lock panel must
                           be named "Caps Lock".
    atspi_probe.py import  only imports Atspi: exit 0 when it is installed.

Exit status 0 when all holds, 1 otherwise, with what was found on stderr.
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TEXT_NAME = "Document text"
CAPS_NAME = "Caps Lock"
# The application registers on the accessibility bus a moment after it starts.
WAIT_SECONDS = 10


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            found.append(child)
    return found


def describe(node):
    try:
        name = node.get_name()
    except Exception:
        name = "?"
    try:
        role = node.get_role_name()
    except Exception:
        role = "?"
    return f"{role} {name!r}"


def tree(node, depth=0, limit=6):
    lines = ["  " * depth + describe(node)]
    if depth < limit:
        for child in children(node):
            lines += tree(child, depth + 1, limit)
    return lines


def walk(node, depth=0, limit=12):
    yield node
    if depth < limit:
        for child in children(node):
            yield from walk(child, depth + 1, limit)


def find_application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "quorvale":
            return app
        for window in children(app):
            if window.get_name() == "Quorvale":
                return app
    return None


def fail(message, root=None):
    print(f"FAIL: {message}", file=sys.stderr)
    if root is not None:
        print("What AT-SPI shows:", file=sys.stderr)
        print("\n".join(tree(root)), file=sys.stderr)
    sys.exit(1)


def find_text_area(app):
    for node in walk(app):
        if node.get_name() == TEXT_NAME:
            return node
    return None


def check():
    deadline = time.monotonic() + WAIT_SECONDS
    app = area = None
    while time.monotonic() < deadline:
        app = find_application()
        area = find_text_area(app) if app is not None else None
        if area is not None:
            break
        time.sleep(0.2)
    if app is None:
        fail('no application "quorvale" on the accessibility bus', Atspi.get_desktop(0))
    if area is None:
        fail(f'no accessible named "{TEXT_NAME}" in quorvale', app)

    role = area.get_role()
    if role not in (Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.DOCUMENT_TEXT,
                    Atspi.Role.PARAGRAPH, Atspi.Role.EDITBAR):
        fail(f'"{TEXT_NAME}" has the role {area.get_role_name()}, not text', app)
    text = area.get_text_iface()
    if text is None:
        fail(f'"{TEXT_NAME}" has no text interface', app)

    whole = text.get_text(0, min(text.get_character_count(), 4096))
    line_end = len(whole.splitlines()[0]) if whole else 0
    caret = text.get_caret_offset()
    selections = text.get_n_selections()
    selection = text.get_selection(0) if selections else None
    span = (selection.start_offset, selection.end_offset) if selection else None
    found = (f"first line {whole.splitlines()[0] if whole else ''!r} ends at {line_end}; "
             f"caret {caret}; {selections} selection(s) {span}")
    if caret != line_end - 2:
        fail(f"after End Shift+Left Shift+Left the caret is at {caret}, not at the "
             f"selection's moving end {line_end - 2} ({found})")
    if span != (line_end - 2, line_end):
        fail(f"the selection is {span}, not ({line_end - 2}, {line_end}) ({found})")

    for bar in walk(app):
        if bar.get_role() == Atspi.Role.STATUS_BAR:
            names = [child.get_name() for child in children(bar)]
            if len(names) >= 3 and CAPS_NAME not in names:
                fail(f'the status bar exposes panels {names}, none named "{CAPS_NAME}"', app)
    print(f'AT-SPI: "{TEXT_NAME}" {area.get_role_name()}; {found}')


if __name__ == "__main__":
    if sys.argv[1:] == ["import"]:
        sys.exit(0)
    if sys.argv[1:] != ["check"]:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    check()
