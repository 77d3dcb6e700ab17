# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures, from a screenshot of the window, how readable highlighted lines are.

    linecontrast.py IMAGE.ppm PALETTE KIND...

IMAGE is a binary PPM (P6, 8 bits) of the main window showing a document from
its first line; PALETTE is light or dark, what the text area's plain
background must be; each KIND names a document line in order: plain, error
(a red tint behind it), warning (amber) or dim (grey text). A plain or dim
line must come before the first error or warning line, whose band gives the
line height and the text area's columns.

For each line it prints the text and background colours found and their
contrast ratio (WCAG 2), and fails (exit 1) when a ratio is under 4.5:1, a
tint is not visibly apart from the plain background (CIE76 colour difference
under 10, a few times the least one sees) or of the wrong hue, dim text is not
visibly apart from plain text and nearer its background, or the palette is not
the one named. Exit 2 on wrong usage.
"""

import colorsys
import sys
from collections import Counter

MIN_CONTRAST = 4.5
MIN_DIFFERENCE = 10.0
# Fewer rows than this of the plain background are a hairline, not a line.
MIN_LINE_HEIGHT = 6
TINTS = ("error", "warning")
KINDS = ("plain", "dim") + TINTS


def read_ppm(path):
    """Width, height and rows of (r, g, b) of a P6 file with a maxval of 255."""
    with open(path, "rb") as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError(f"{path}: cut short")
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def linear_rgb(colour):
    """An sRGB colour's channels, linear, 0 to 1."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return tuple(linear(c) for c in colour)


def luminance(colour):
    r, g, b = linear_rgb(colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def lab(colour):
    r, g, b = linear_rgb(colour)
    xyz = (0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
           0.0193 * r + 0.1192 * g + 0.9505 * b)
    white = (0.95047, 1.0, 1.08883)

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = (f(v / w) for v, w in zip(xyz, white))
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def difference(a, b):
    """CIE76 colour difference."""
    return sum((p - q) ** 2 for p, q in zip(lab(a), lab(b))) ** 0.5


def name(colour):
    return "#%02x%02x%02x" % colour


def mode(pixels):
    return Counter(pixels).most_common(1)[0][0]


def first_band(rows, base):
    """Top row, height and columns of the first run of rows filled with one
    colour other than base that follows a plain line's rows: a tinted line."""
    row_modes = [mode(row) for row in rows]
    plain_rows = 0
    for top, colour in enumerate(row_modes):
        if colour == base:
            plain_rows += 1
            continue
        if plain_rows >= MIN_LINE_HEIGHT:
            height = 1
            while top + height < len(rows) and row_modes[top + height] == colour:
                height += 1
            columns = [x for x, pixel in enumerate(rows[top]) if pixel == colour]
            return top, height, (columns[0], columns[-1] + 1)
        plain_rows = 0
    raise ValueError(f"no tinted line below a plain one on {name(base)}")


def line_colours(rows, top, height, columns):
    """The background (the commonest colour) and the text (the commonest
    other colour: fully inked glyph pixels, None when there is none) of one
    line's box."""
    pixels = [colour for row in rows[top:top + height] for colour in row[columns[0]:columns[1]]]
    counts = Counter(pixels).most_common(2)
    return counts[0][0], counts[1][0] if len(counts) > 1 else None


def hue_problem(kind, background):
    """Why a tint is not red (error) or amber (warning), or None."""
    hue, saturation, _ = colorsys.rgb_to_hsv(*(c / 255 for c in background))
    degrees = hue * 360
    if saturation < 0.1:
        return "is grey, not a tint"
    if kind == "error" and 20 < degrees < 340:
        return f"is not a red tint (hue {degrees:.0f} degrees)"
    if kind == "warning" and not 30 <= degrees <= 60:
        return f"is not an amber tint (hue {degrees:.0f} degrees)"
    return None


def line_problems(kind, background, text, base, plain_text):
    """What is wrong with one line of the kind: its text on its background,
    its tint against base and, for dim text, against plain_text."""
    problems = []
    ratio = contrast(text, background)
    if ratio < MIN_CONTRAST:
        problems.append(f"contrast {ratio:.2f}:1 is under {MIN_CONTRAST}:1")
    if kind in TINTS:
        apart = difference(background, base)
        if apart < MIN_DIFFERENCE:
            problems.append(f"the tint {name(background)} is only {apart:.1f} apart from {name(base)}")
        hue = hue_problem(kind, background)
        if hue:
            problems.append(f"{name(background)} {hue}")
    elif background != base:
        problems.append(f"background {name(background)}, not the plain {name(base)}")
    if kind == "dim" and plain_text is not None and (
            difference(text, plain_text) < MIN_DIFFERENCE or ratio >= contrast(plain_text, background)):
        problems.append(f"text {name(text)} is not visibly dimmer than plain {name(plain_text)}")
    return problems


def check(rows, palette, kinds):
    """Prints each line's figures; gives what is wrong."""
    base = mode([colour for row in rows for colour in row])
    problems = []
    if (luminance(base) < 0.2) != (palette == "dark"):
        problems.append(f"the plain background {name(base)} is not a {palette} palette's:"
                        " the palette asked for did not take")
    band_top, height, columns = first_band(rows, base)
    top = band_top - next(i for i, kind in enumerate(kinds) if kind in TINTS) * height
    found = [line_colours(rows, top + i * height, height, columns) for i in range(len(kinds))]
    plain_text = next((text for (_, text), kind in zip(found, kinds) if kind == "plain"), None)
    for number, (kind, (background, text)) in enumerate(zip(kinds, found), 1):
        label = f"{palette} line {number} ({kind})"
        if text is None:
            problems.append(f"{label}: no text found on {name(background)}")
            continue
        print(f"{label}: text {name(text)} on {name(background)}: {contrast(text, background):.2f}:1"
              + (f", tint {difference(background, base):.1f} apart from {name(base)}" if kind in TINTS else ""))
        problems += [f"{label}: {problem}" for problem in line_problems(kind, background, text, base, plain_text)]
    return problems


def main(argv):
    if len(argv) < 4 or argv[2] not in ("light", "dark") or any(kind not in KINDS for kind in argv[3:]) \
            or not any(kind in TINTS for kind in argv[3:]):
        print(__doc__, file=sys.stderr)
        return 2
    _, _, rows = read_ppm(argv[1])
    problems = check(rows, argv[2], argv[3:])
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
