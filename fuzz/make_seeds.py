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

    # Whole calculations: every page above, and the calculation fixtures with their settings
    # and program pages, some calculated twice (switch 0x20) or silently (0x10).
    calc_pages = [p.read_text(encoding="utf-8").encode("utf-8")
                  for p in sorted((data / "calc" / "pages").glob("*.txt"))]
    calc_pages += [p.encode("utf-8") for p in program_pages(data)]
    for p in pages:
        write(out / "calculation", b"\x00" + p)
    for i, p in enumerate(calc_pages):
        write(out / "calculation", bytes([0x04 | (0x20 if i % 2 else 0)]) + p)
        write(out / "calculation", b"\x98" + p)
    write(out / "calculation", b"\x40\x08" + raw_cells(4, "3+4="))
    write(out / "calculation", b"\x40\x28" + raw_cells(3, "1 1") + bytes([0xBE, 3] * 3)
          + raw_cells(3, " 2 ")[1:] + raw_cells(3, "x=y")[1:] + raw_cells(3, "y=2")[1:])

    # Program pages: the worksheet, then the program pages m and n after 0 bytes.
    for text in [t.decode("utf-8") for t in calc_pages] + HAND_PROGRAMS:
        split = split_programs(text)
        if split is None:
            continue
        sheet, programs = split
        body = sheet.encode("utf-8")
        for prog in programs:
            body += b"\x00" + prog.encode("cp1252", errors="replace")
        write(out / "program", b"\x14" + body)
        write(out / "program", b"\x10" + body)


# Hand-made programs for the statements the fixtures do not reach.
HAND_PROGRAMS = [
    "x=m.ask()=\n@@ program m\nprogram m\ndefine chosen = 0\nfunction one()\n"
    "  let chosen = 1\nend\nfunction two()\n  let chosen = 2\nend\nfunction ask()\n"
    "  define v = 0\n  input \"Value\", v, \"7\"\n  display v * 2\n  display v, \"#.0\"\n"
    "  menu \"Pick\", \"first\", one, \"second\", two\n  result = chosen + v\nend\n",
    "x=m.squares(3)=\n@@ program m\nprogram m\nfunction squares(n)\n  define v = 0\n"
    "  define i = 1\n  next v\n  while i <= n do\n    next v = i * i\n    let i = i + 1\n"
    "  end\n  result = v\nend\n",
    "x=m.twice(4)=\ny=m.k+1=\n@@ program m\nprogram m\ndefine k = 6\nforward half\n"
    "function twice(v)\n  result = half(v) * 4\nend\nfunction half(v)\n  result = v / 2\n"
    "end\n",
    "x=m.h()=\n@@ program m\nprogram m\nfunction h()\n  define x = [1, 2, 3]\n"
    "  let x[2] = 20\n  result = x . \"a\"\nend\n",
    "x=m.f(1)=\n@@ program m\nprogram m\nuses n\nfunction f(v)\n  define i = 0\n"
    "  while 1 do\n    let i = i + 1\n    if i > 10 then\n      break\n    end\n  end\n"
    "  result = n.g(i) + v\nend\n@@ program n\nprogram n\nfunction g(a)\n"
    "  result = [a, a shl 2, a mod 3, a div 2, a xor 1] mulx [1; 2; 3; 4; 5]\nend\n",
    "x=m.f(1)=\n@@ program m\nprogram m\nfunction f(v)\n  trace v\n  watch v\n"
    "  rem nothing\n  result = sort([3, 1, 2]) join [v]\nend\n",
]


def split_programs(text):
    """The worksheet part of a page text (with its settings) and the texts of its program
    sections m and n, in that order; None when it has no program m."""
    sections, current, name = {}, [], None
    sheet = []
    for line in text.split("\n"):
        if line.startswith("@@ "):
            if name is not None:
                sections[name] = "\n".join(current) + "\n"
            parts = line.split()
            name = parts[2] if len(parts) > 2 and parts[1] == "program" else None
            current = []
            if name is None:
                sheet.append(line)
            continue
        (current if name is not None else sheet).append(line)
    if name is not None:
        sections[name] = "\n".join(current) + "\n"
    if "m" not in sections:
        return None
    programs = [sections["m"]] + ([sections["n"]] if "n" in sections else [])
    return "\n".join(sheet).strip("\n") + "\n", programs


def program_pages(data):
    """The cases of the language golden files that have program pages."""
    found = []
    for path in sorted((data / "language").glob("*.txt")) + [data / "worksheet" / "program.txt"]:
        if path.exists():
            found += [p for p in pages_of(path) if "@@ program" in p]
    return found


if __name__ == "__main__":
    main()
