"""The program's layout as layout.table gives it, in pixels of a window's client
area: the same table the C++ driver reads."""

import os

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout.table")


def read(path=PATH):
    """Name -> tuple of the numbers the table gives it."""
    table = {}
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            try:
                table[words[0]] = tuple(int(w) for w in words[1:])
            except ValueError as error:
                raise ValueError(f"{os.path.basename(path)}:{number}: {error}") from error
    return table


def point(table, name):
    value = table.get(name, ())
    if len(value) != 2:
        raise KeyError(f"layout.table has no point {name!r}")
    return value


def cell_centre(table, x, y):
    """The middle of universe cell (x, y)'s picture on the main window."""
    left, top, width, height = table["main.drawing"]
    pitch = table["main.pitch"][0]
    cx, cy = left + pitch * x, top + pitch * y
    w, h = min(pitch, left + width - cx), min(pitch, top + height - cy)
    return (cx + w // 2, cy + h // 2)
