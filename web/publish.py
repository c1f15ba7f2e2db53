#!/usr/bin/env python3
"""Lays the browser build out as the site serves it, in the build folder.

Each game file gets a copy named after its content's hash, so browsers may
keep it for good and a new build can never mix with an old one; the page
learns the names from builds.js. Every file the site sends is compressed
ahead (.br and .gz beside it), and the service worker is written with this
build's name and the files it keeps for offline play.

Usage: publish.py BUILD_DIR PAGE_DIR THREADS(0|1) [FULL_FONT]
"""
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

HASHED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9]+$")
COMPRESSED_KINDS = (".js", ".wasm", ".data", ".html", ".ttf", ".webmanifest", ".json", ".svg")


def hashed_name(path):
    digest = hashlib.sha256(path.read_bytes()).hexdigest()[:10]
    stem, dot, ext = path.name.rpartition(".")
    return f"{stem}.{digest}.{ext}"


def compress(path):
    """Writes path.gz and path.br, unless they are newer than it already."""
    for suffix, command in ((".gz", ["gzip", "-9", "-n", "-c"]), (".br", ["brotli", "-q", "11", "-c"])):
        out = path.with_name(path.name + suffix)
        if out.exists() and out.stat().st_mtime >= path.stat().st_mtime:
            continue
        with open(path, "rb") as src, open(out, "wb") as dst:
            subprocess.run(command, stdin=src, stdout=dst, check=True)
        # A copy no smaller than the file is of no use to anyone.
        if out.stat().st_size >= path.stat().st_size:
            out.unlink()


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1])
    page = pathlib.Path(sys.argv[2])
    threads = sys.argv[3] == "1"
    full_font = pathlib.Path(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[4] else None

    games = ["blockhaven"] + (["blockhaven-mt"] if threads else [])
    files = {}
    for game in games:
        for ext in (".js", ".wasm", ".data", ".worker.js"):
            src = build / (game + ext)
            if src.exists():
                files[src.name] = src
    if full_font and full_font.exists():
        files[full_font.name] = full_font
    names = {}
    for name, src in files.items():
        target = build / hashed_name(src)
        if not target.exists():
            shutil.copy2(src, target)
        names[name] = target.name
    # Hashed copies of older builds go: the folder holds one build.
    keep = set(names.values())
    for old in build.iterdir():
        base = old.name[:-3] if old.name.endswith((".br", ".gz")) else old.name
        if HASHED.search(base) and base not in keep:
            old.unlink()

    # The page's own files, and its icons.
    page_files = []
    for src in sorted(page.rglob("*")):
        if src.is_dir():
            continue
        rel = src.relative_to(page)
        dst = build / rel
        dst.parent.mkdir(parents=True, exist_ok=True)
        if rel.name == "sw.js":
            continue  # written below, with the build's name in it
        shutil.copyfile(src, dst)
        page_files.append(rel.as_posix())

    version = hashlib.sha256(json.dumps(sorted(names.values()) + page_files).encode()).hexdigest()[:12]
    for src in page_files:
        version = hashlib.sha256((version + hashlib.sha256((build / src).read_bytes()).hexdigest()).encode()).hexdigest()[:12]
    builds = {"threads": threads, "files": names, "version": version,
              "fullFont": names.get(full_font.name) if full_font else None}
    (build / "builds.js").write_text("window.bhBuilds = " + json.dumps(builds, indent=1, sort_keys=True) + ";\n")

    # What the service worker keeps at once: the page and, for each build,
    # its game files (the page tells it which build it runs).
    shared = ["./", "builds.js"] + [f for f in page_files if f != "index.html"]
    per_build = {}
    for game in games:
        per_build[game] = [names[n] for n in (game + ".js", game + ".wasm", game + ".data", game + ".worker.js")
                           if n in names]
    worker = (page / "sw.js").read_text()
    worker = worker.replace("'@VERSION@'", json.dumps(version))
    worker = worker.replace("'@SHARED@'", json.dumps(shared))
    worker = worker.replace("'@BUILDS@'", json.dumps(per_build))
    (build / "sw.js").write_text(worker)

    sent = [build / n for n in keep] + [build / f for f in page_files] + [build / "builds.js", build / "sw.js"]
    for path in sent:
        if path.suffix in COMPRESSED_KINDS:
            compress(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
