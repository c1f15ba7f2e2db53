#!/usr/bin/env bash
# Screenshots of the touch controls: the sandbox with a thumb on the stick, a
# finger looking and one on Dig, and the first level with the stick and Jump
# held. Scripted fingers on the default 1280 x 720 window, a fixed seed.
#   [SEED=N] tools/touch-screenshots.sh [OUTDIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
OUT=${1:-$ROOT/docs/screenshots}
SEED=${SEED:-1}
[ -x "$GAME" ] || { echo "touch-screenshots: $GAME is not built (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
SCRIPT=$(mktemp)
trap 'rm -rf "$DATA" "$SCRIPT"' EXIT

# The stick rests at 166 180 (radius 90); Dig sits at 1006 180, Jump at 1172 126.
cat > "$SCRIPT" <<'SCRIPT_END'
7.6 axis Mouse Y -0.25
7.7 axis Mouse Y off
8.4 touch 2 down 860 420
8.45 touch 2 move 854 418
8.5 touch 2 move 848 416
8.5 touch 1 down 166 180
8.55 touch 1 move 190 240
8.6 touch 1 move 200 262
8.6 touch 3 down 1006 180
SCRIPT_END
"$GAME" --headless --scene World --seed "$SEED" --data-dir "$DATA" --script "$SCRIPT" --quit-after 8.8 \
  --screenshot "8.68:$OUT/sandbox-touch.png" > "$DATA/run.log" 2>&1 || { cat "$DATA/run.log" >&2; exit 1; }

rm -rf "${DATA:?}"/*
cat > "$SCRIPT" <<'SCRIPT_END'
0.3 touch 1 down 166 180
0.4 touch 1 move 176 250
0.9 touch 2 down 1158 137
SCRIPT_END
"$GAME" --headless --scene LV1 --seed "$SEED" --data-dir "$DATA" --script "$SCRIPT" --quit-after 1.1 \
  --screenshot "1.0:$OUT/campaign-level-touch.png" > "$DATA/run.log" 2>&1 || { cat "$DATA/run.log" >&2; exit 1; }
echo "touch-screenshots: written to $OUT"
