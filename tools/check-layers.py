#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

The rooms of src/ and what each may include are the table RANKS below, the
same order docs/architecture.md draws and the libraries' links follow (the
build finds only the headers of what a library links; this check says why in
one line and also covers the browser build, which sees all of src/):

  core < input < engine < physics, services < backends (each alone)
       < behaviours (progress campaign flow level world player ads)
       < content (assets < behaviours < scenes) < app

Backends (src/platform/backends/<name>/) implement the interfaces; only app/
picks one, so nothing else includes a backend and no backend another.
Third-party headers (<...>) are allowed only in the rooms that THIRD_PARTY
names, so a library a room does not link cannot creep in.

Usage: check-layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

PLATFORM = ["platform/core", "platform/input", "platform/engine", "platform/physics", "platform/services"]
BEHAVIOURS = ["progress", "campaign", "flow", "level", "world", "player", "ads"]

# Room -> the rooms it may include besides itself.
RANKS = {
    "platform/core": [],
    "platform/input": ["platform/core"],
    "platform/engine": ["platform/core", "platform/input"],
    "platform/physics": ["platform/core", "platform/input", "platform/engine"],
    "platform/services": ["platform/core", "platform/input", "platform/engine"],
    "backend": PLATFORM,  # and its own folder, never another backend
    "progress": PLATFORM,
    "campaign": PLATFORM + ["progress"],
    "flow": PLATFORM + ["progress", "campaign"],
    "level": PLATFORM,
    "world": PLATFORM,
    "player": PLATFORM + ["world", "ads"],
    "ads": PLATFORM,
    "content/assets": PLATFORM + BEHAVIOURS + ["content"],
    "content/behaviours": PLATFORM + BEHAVIOURS + ["content", "content/assets"],
    "content/scenes": PLATFORM + BEHAVIOURS + ["content", "content/assets", "content/behaviours"],
    "content": PLATFORM + BEHAVIOURS + ["content/assets", "content/behaviours", "content/scenes"],
    "app": None,  # the top: anything
}

# Third-party header prefix -> the rooms that may include it.
THIRD_PARTY = {
    "SDL2/": ["backend/sdl"],
    "epoxy/": ["backend/gl"],
    "GLES3/": ["backend/web"],
    "AL/": ["backend/openal", "backend/web"],
    "curl/": ["backend/curl"],
    "sqlite3.h": ["backend/sqlite"],
    "jni.h": ["backend/jni"],
    "emscripten": ["backend/web", "app"],
    "nlohmann/": ["ads", "backend/hostbridge", "app"],
    "stb/stb_perlin.h": ["world"],
    "stb/stb_truetype.h": ["backend/gl"],
    "stb/stb_image_write.h": ["backend/gl", "app"],
    "stb/": [],
    "gtest/": [],
    "gmock/": [],
    "benchmark/": [],
    "glm/": [],
    "fmt/": [],
}

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)


def room_of(parts):
    """The room of a path below src/, as a list of its parts."""
    if parts[0] == "platform" and len(parts) > 2:
        if parts[1] == "backends":
            return f"backend/{parts[2]}" if len(parts) > 3 else "platform"
        return f"platform/{parts[1]}"
    if parts[0] == "content" and len(parts) > 2 and parts[1] in ("assets", "behaviours", "scenes"):
        return f"content/{parts[1]}"
    return parts[0]


def allowed(src_room, dst_room):
    if src_room == dst_room:
        return True
    if src_room.startswith("backend/"):
        return dst_room in RANKS["backend"]
    rule = RANKS.get(src_room)
    if rule is None:
        return src_room == "app"
    return dst_room in rule


def third_party_rule(header):
    best = None
    for prefix, rooms in THIRD_PARTY.items():
        if header.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, rooms)
    return best


def check(root):
    root = pathlib.Path(root)
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(root)
        src_room = room_of(rel.parts)
        text = path.read_text(encoding="utf-8", errors="replace")
        for target in QUOTED.findall(text):
            parts = target.split("/")
            if len(parts) < 2:
                continue  # a file beside it
            dst_room = room_of(parts)
            if not allowed(src_room, dst_room):
                problems.append(f"{rel}: {src_room} may not include {target} ({dst_room})")
        for header in ANGLED.findall(text):
            rule = third_party_rule(header)
            if rule is not None and src_room != "app" and src_room not in rule[1]:
                problems.append(f"{rel}: {src_room} may not include the third-party <{header}>")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    problems = check(root)
    for p in problems:
        print(p)
    print(f"{len(problems)} include(s) across the layers" if problems else "layers hold")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
