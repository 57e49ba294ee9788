#!/usr/bin/env python3
"""Writes old-settings.con: a settings file of the older form, 88-byte entries in their fixed
order, every value away from its default. Run from this folder."""
import struct

FLAG, INT, PAIR, MARGINS, TEXT, PATH = range(6)

# name, id, kind, value (for PRTMARGIN the short text "ok" marks the margins valid)
ENTRIES = [
    ("SHOWGRID", 1, FLAG, False),
    ("SHOWSYMBOL", 2, FLAG, True),
    ("SHOWFUNCTION", 3, FLAG, False),
    ("KEYBOARDCODETYPE", 6, TEXT, "german"),
    ("FONTSIZE", 5, INT, 20),
    ("FIXPLACES", 7, INT, 4),
    ("FLOATPLACES", 8, INT, 9),
    ("FIXMODE", 9, FLAG, True),
    ("EXPMODE", 10, FLAG, True),
    ("RADMODE", 11, FLAG, False),
    ("EQUALMODE", 16, FLAG, True),
    ("FORMPOSITION", 18, PAIR, (120, 80)),
    ("FORMSIZE", 19, PAIR, (800, 600)),
    ("STARTER", 20, INT, 17),
    ("PRTMARGIN", 21, MARGINS, (100, 200, 300, 400)),
    ("BRAKAUTOSIZE", 23, FLAG, False),
    ("PANELDOCKED", 24, FLAG, True),
    ("FORMALCLIENT", 25, FLAG, True),
    ("SAVEJPEG", 26, FLAG, True),
    ("SHOWPROGPANEL", 28, FLAG, True),
    ("SHOWNUMPANEL", 27, FLAG, False),
    ("SETLARGEBRK", 29, FLAG, True),
    ("AUTOCALC", 30, FLAG, False),
    ("FREESPACE", 31, INT, 6),
    ("SETREGISTRY", 32, FLAG, False),
    ("LINKLETTER", 33, FLAG, True),
    ("DATAPATH", 34, PATH, "C:\\Data\\Old"),
    ("MODULPATH", 35, PATH, "C:\\Mod"),
    ("FULLSCREEN", 36, FLAG, True),
    ("SHOWFIELDPANEL", 37, FLAG, True),
    ("SHOWSTATPANEL", 38, FLAG, True),
    ("SHOWSTNDPANEL", 39, FLAG, True),
    ("SHOWRIGHTPANEL", 55, FLAG, False),
]


def short_string(text, cap):
    raw = text.encode("cp1252")
    return bytes([len(raw)]) + raw + bytes(cap - len(raw))


def entry(name, ident, kind, value):
    text = ""
    record = bytearray(24)
    struct.pack_into("<i", record, 0, ident)
    tail = b""
    if kind == FLAG:
        struct.pack_into("<H", record, 4, 0xFFFF if value else 0)
    elif kind == INT:
        struct.pack_into("<i", record, 4, value)
    elif kind == PAIR:
        struct.pack_into("<hh", record, 4, *value)
    elif kind == MARGINS:
        struct.pack_into("<iiii", record, 4, *value)
        text = "ok"
    elif kind == TEXT:
        text = value
    elif kind == PATH:
        tail = value.encode("cp1252")
        struct.pack_into("<i", record, 4, len(tail))
    data = short_string(name, 24) + short_string(text, 32) + bytes(6) + bytes(record)
    assert len(data) == 88
    return data + tail


with open("old-settings.con", "wb") as f:
    for e in ENTRIES:
        f.write(entry(*e))
