#!/usr/bin/env python3
"""Writes the characters the browser build's fonts must hold, for pyftsubset.

Every character in the game's sources (its texts live there, Chinese
included) plus Latin-1 for typed names and the replacement mark; a typed
character outside these makes the page fetch the whole fallback font.
Usage: glyphs.py OUT.txt SOURCE_DIR...
"""
import pathlib
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)} | {"\ufffd"}
    for root in sys.argv[2:]:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in (".cpp", ".h", ".json", ".txt"):
                chars |= {c for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) >= 0x20}
    text = "".join(sorted(chars))
    out = pathlib.Path(sys.argv[1])
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
