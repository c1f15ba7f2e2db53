#!/usr/bin/env python3
"""The layer check fails on each include that crosses a layer the wrong way.

Each case copies src/ into a scratch folder, plants one include and runs the
real check on the copy; the untouched copy must pass.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "check-layers.py"

PLANTS = [
    ("world/World.cpp", '#include "content/BuildList.h"', "world may not include content/BuildList.h"),
    ("player/PlayerIO.cpp", '#include "app/Backends.h"', "player may not include app/Backends.h"),
    ("platform/engine/Engine.cpp", '#include "world/World.h"', "platform/engine may not include world/World.h"),
    ("world/Chunk.cpp", "#include <SDL2/SDL.h>", "world may not include the third-party <SDL2/SDL.h>"),
    ("content/behaviours/MenuKeys.cpp", '#include "content/scenes/Scenes.h"',
     "content/behaviours may not include content/scenes/Scenes.h"),
    ("platform/input/Input.cpp", '#include "platform/engine/Engine.h"',
     "platform/input may not include platform/engine/Engine.h"),
    ("platform/backends/gl/GlRenderer.cpp", '#include "platform/backends/sdl/SdlWindow.h"',
     "backend/gl may not include platform/backends/sdl/SdlWindow.h"),
    ("ads/AdsMgr.cpp", '#include "platform/backends/settings/Settings.h"',
     "ads may not include platform/backends/settings/Settings.h"),
]


def run_check(src):
    return subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.clean = pathlib.Path(cls.scratch.name) / "clean"
        shutil.copytree(ROOT / "src", cls.clean, ignore=shutil.ignore_patterns("*.js", "*.png"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_tree_as_it_is_holds(self):
        result = run_check(self.clean)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_planted_include_fails_and_is_named(self):
        for i, (file, line, expected) in enumerate(PLANTS):
            with self.subTest(file=file, include=line):
                copy = pathlib.Path(self.scratch.name) / f"plant{i}"
                shutil.copytree(self.clean, copy)
                target = copy / file
                self.assertTrue(target.exists(), f"{file} is gone: pick another file to plant in")
                target.write_text(line + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")
                result = run_check(copy)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)
                shutil.rmtree(copy)


if __name__ == "__main__":
    unittest.main()
