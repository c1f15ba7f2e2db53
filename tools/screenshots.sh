#!/usr/bin/env bash
# Writes, without a display, every screenshot the README shows: the sandbox in
# its three graphics modes and its pause menu (tools/sandbox-screenshots.sh),
# and the campaign's scripted run: title, story, map, a level, win, hub, shop
# (tools/campaign-screenshots.sh), and the touch controls in the sandbox and
# a level (tools/touch-screenshots.sh), and the sandbox's world list
# (tools/worlds-screenshots.sh), the options screen with each
# accessibility setting, and noon, dusk, night and a cave
# (tools/daynight-screenshots.sh). Scenes named after the folder get one
# picture each as well, SCENE.png.
#   tools/screenshots.sh [OUTDIR] [SCENE ...]   (default OUTDIR: docs/screenshots)
# ./dev screenshots builds the game and runs it. Needs a built game
# (build/src/app/blockhaven, or $BLOCKHAVEN). Exits non-zero when a picture
# could not be made.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
OUT=${1:-$ROOT/docs/screenshots}
shift || true
[ -x "$GAME" ] || { echo "screenshots: $GAME is not built (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
failed=0

BLOCKHAVEN="$GAME" "$ROOT/tools/sandbox-screenshots.sh" "$OUT" || failed=1
BLOCKHAVEN="$GAME" "$ROOT/tools/campaign-screenshots.sh" "$OUT" || failed=1
BLOCKHAVEN="$GAME" "$ROOT/tools/touch-screenshots.sh" "$OUT" || failed=1
BLOCKHAVEN="$GAME" "$ROOT/tools/worlds-screenshots.sh" "$OUT" || failed=1
BLOCKHAVEN="$GAME" "$ROOT/tools/daynight-screenshots.sh" "$OUT" || failed=1

# The options screen over the title (its fourth button).
rm -rf "${DATA:?}"/*
printf '0.5 key Alpha4 down\n0.55 key Alpha4 up\n0.7 key DownArrow down\n0.75 key DownArrow up\n0.8 key DownArrow down\n0.85 key DownArrow up\n0.9 key DownArrow down\n0.95 key DownArrow up\n' > "$DATA/options.script"
"$GAME" --headless --scene Title --data-dir "$DATA" --script "$DATA/options.script" --quit-after 1.3 \
  --screenshot "1.2:$OUT/options.png" > "$DATA/run.log" 2>&1 ||
  { echo "screenshots: options failed: $(tail -n 1 "$DATA/run.log")" >&2; failed=1; }

# The options screen's Accessibility page, at the defaults and with each
# accessibility setting (the pictures the README's controls section shows).
printf '0.5 key Alpha4 down\n0.55 key Alpha4 up\n0.7 key UpArrow down\n0.75 key UpArrow up\n0.8 key UpArrow down\n0.85 key UpArrow up\n0.9 key Return down\n0.95 key Return up\n' > "$DATA/access.script"
for shot in "access-default:ui.scale=100" "access-scale150:ui.scale=150" "access-contrast:ui.highContrast=on" \
  "access-touch150:touch.controlSize=150"; do
  name=${shot%%:*}
  rm -rf "${DATA:?}"/run.log "${DATA:?}"/*.db "${DATA:?}"/settings.cfg
  "$GAME" --headless --scene Title --data-dir "$DATA" --script "$DATA/access.script" --quit-after 1.3 \
    --set "${shot#*:}" --screenshot "1.2:$OUT/options-$name.png" > "$DATA/run.log" 2>&1 ||
    { echo "screenshots: options-$name failed: $(tail -n 1 "$DATA/run.log")" >&2; failed=1; }
done
# The first level's touch controls at 150 %, a finger resting on the screen.
printf '0.3 touch 1 down 640 360\n' > "$DATA/touch.script"
"$GAME" --headless --scene LV1 --data-dir "$DATA" --script "$DATA/touch.script" --quit-after 1.1 \
  --set touch.controlSize=150 --screenshot "1.0:$OUT/level-touch150.png" > "$DATA/run.log" 2>&1 ||
  { echo "screenshots: level-touch150 failed: $(tail -n 1 "$DATA/run.log")" >&2; failed=1; }
# The title with solid panels behind its text.
"$GAME" --headless --scene Title --data-dir "$DATA" --quit-after 1.1 --set ui.highContrast=on \
  --screenshot "1.0:$OUT/title-contrast.png" > "$DATA/run.log" 2>&1 ||
  { echo "screenshots: title-contrast failed: $(tail -n 1 "$DATA/run.log")" >&2; failed=1; }

for scene in "$@"; do
  rm -rf "${DATA:?}"/*
  # The sandbox needs its generation chain (about eight seconds of game time).
  at=3
  [ "$scene" = World ] && at=9
  "$GAME" --headless --scene "$scene" --data-dir "$DATA" --seed 1 --quit-after "$at.1" \
    --screenshot "$at:$OUT/$scene.png" > "$DATA/run.log" 2>&1 ||
    { echo "screenshots: $scene failed: $(tail -n 1 "$DATA/run.log")" >&2; failed=1; }
done

echo "screenshots: written to $OUT"
exit $failed
