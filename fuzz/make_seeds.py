#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of FuzzTargets.h into <out>/<target>/.

The pages come from the test fixtures (tests/data/worksheet, tests/data/recognition), each
given the header bytes its target reads first; a few hand-made inputs cover what the
fixtures do not (raw cells, radix literals, pastes against the page edges).

usage: make_seeds.py <tests/data folder> <out folder>
"""
import hashlib
import pathlib
import sys


def pages_of(path):
    """The pages of a fixture file: golden case files hold one page per "### " case, ending
    at the first "--- " line; editing fixtures hold one page up to the first "%%" line."""
    lines = path.read_text(encoding="utf-8").split("\n")
    if any(l.startswith("### ") for l in lines):
        pages, current = [], None
        for l in lines:
            if l.startswith("### "):
                if current:
                    pages.append(current)
                current = []
            elif current is not None:
                if l.startswith("--- "):
                    pages.append(current)
                    current = None
                else:
                    current.append(l)
        if current:
            pages.append(current)
        return ["\n".join(p).strip("\n") + "\n" for p in pages if any(x.strip() for x in p)]
    kept = []
    for l in lines:
        if l.startswith("%%"):
            break
        kept.append(l)
    text = "\n".join(kept).strip("\n")
    return [text + "\n"] if text.strip() else []


def write(folder, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / ("seed-" + hashlib.sha1(data).hexdigest()[:12])).write_bytes(data)


def raw_cells(width, text, flags=0):
    out = bytes([width])
    for ch in text.encode("cp1252"):
        out += bytes([ch, flags])
    return out


def main():
    data, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    pages = []
    for folder in ["worksheet", "worksheet/editing", "worksheet/clipboard", "recognition"]:
        for path in sorted((data / folder).glob("*.txt")):
            pages += pages_of(path)
    pages = [p.encode("utf-8") for p in pages if len(p.encode("utf-8")) < 4000]

    for p in pages:
        write(out / "page_text", p)
        write(out / "recognition", b"\x00" + p)
    # Raw cells: a sum with its result request, a fraction, a root over typed brackets.
    write(out / "recognition", b"\x08" + raw_cells(4, "3+4="))
    write(out / "recognition", b"\x28" + raw_cells(3, "1 1") + bytes([0xBE, 3] * 3)
          + raw_cells(3, " 2 ")[1:])
    write(out / "recognition", b"\xc8" + raw_cells(6, "x=") + bytes([0xD6, 1])
          + raw_cells(3, "(2)")[1:])

    numbers = [(10, "3.14159"), (10, "-0.5"), (16, "$FF"), (2, "1011"), (36, "ZZ"),
               (0, "123456789012345678901234567890.5"), (10, "1.2.3"), (8, "$OCT777"),
               (10, "$BIN1011"), (10, "1e308"), (10, "$FFFFFFFFFFFFFFFF")]
    for radix, text in numbers:
        write(out / "numbers", bytes([radix, 24, 1]) + text.encode())

    clip = [
        (bytes([0, 6, 0, 0, 0, 0, 0]), "1+2=\nx=3\n"),
        (bytes([2, 1, 0, 0, 0, 0, 0]), "\u239ba\u239e\n"),
        (bytes([250, 0, 0x40, 0, 0, 0, 0]), "abcdef\ngh\n"),
        (bytes([30, 10, 0x01, 0, 0, 26, 4]), ""),
        (bytes([200, 250, 0x01, 0, 0, 26, 4]), ""),
        (bytes([0, 1, 0x08, 0, 0, 0, 0]), "x\u00b2+y\u2081"),
        (bytes([1, 1, 0x20, 0, 0, 0, 0]), "x=1\n 1\n\u2500\u2500\n 2\n\x00a+b"),
    ]
    for header, text in clip:
        write(out / "clipboard", header + text.encode("utf-8"))


if __name__ == "__main__":
    main()
