#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

Dependencies point down: app -> content -> behaviours -> platform interfaces.
Backends (src/platform/<name>/) implement the interfaces and only app/ picks
one, so nothing else may include a backend, and no backend includes another;
headless/ holds the in-memory services every layer may use. The world knows
nothing of the player: the sandbox scene wires the two together.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
shared_backends = {"headless"}
behaviours = {"progress", "campaign", "flow", "level", "world", "player", "ads", "content"}
problems = []

for path in sorted(root.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = path.relative_to(root).parts
    area = rel[0]
    backend = rel[1] if area == "platform" and len(rel) > 2 else None
    for target in include.findall(path.read_text(encoding="utf-8")):
        parts = target.split("/")
        if parts[0] == "platform" and len(parts) > 2 and parts[1] not in shared_backends:
            used = parts[1]
            if area in behaviours:
                problems.append(f"{path.relative_to(root)}: a behaviour includes the backend {target}")
            elif area == "platform" and backend is None:
                problems.append(f"{path.relative_to(root)}: the engine includes the backend {target}")
            elif backend is not None and backend != used:
                problems.append(f"{path.relative_to(root)}: backend {backend}/ includes another backend, {target}")
        if area == "world" and parts[0] == "player":
            problems.append(f"{path.relative_to(root)}: the world includes the player, {target}")

for p in problems:
    print(p)
print(f"{len(problems)} include(s) across the layers" if problems else "layers hold")
sys.exit(1 if problems else 0)
