#!/usr/bin/env bash
# Screenshots of the sandbox: the world in each graphics mode and the pause
# menu, from one scripted headless run on a fresh data folder. The world comes
# from a fixed seed, so the pictures change only when the game does.
#   [SEED=N] tools/sandbox-screenshots.sh [OUTDIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
OUT=${1:-$ROOT/docs/screenshots}
SEED=${SEED:-1}
[ -x "$GAME" ] || { echo "sandbox-screenshots: $GAME is not built (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
SCRIPT=$(mktemp)
trap 'rm -rf "$DATA" "$SCRIPT"' EXIT

# Pause-menu buttons on the default 1280 x 720 window (see the sandbox scene):
# Resume 640 461, Options 640 410; in the options panel Graphics 640 461 and,
# below "More options", Back 640 295.
# Insane is shot facing the sun (turned left and up, then back), so its
# picture shows the bloom and flares on the sun's disc as well as the
# ambient occlusion in the corners of the terraces below it; the other
# modes face the hills.
cat > "$SCRIPT" <<'SCRIPT_END'
7.6 axis Mouse Y -0.25
7.7 axis Mouse Y off
8.5 key Escape down
8.55 key Escape up
9.2 click 640 410
9.6 click 640 461
10.0 click 640 295
10.4 click 640 461
10.8 axis Mouse X -0.1
10.8 axis Mouse Y 0.125
11.4 axis Mouse X off
11.46 axis Mouse Y off
12.8 axis Mouse X 0.1
12.8 axis Mouse Y -0.125
13.4 axis Mouse X off
13.46 axis Mouse Y off
14.2 key Escape down
14.25 key Escape up
14.6 click 640 410
15.0 click 640 461
15.4 click 640 295
15.8 click 640 461
SCRIPT_END
"$GAME" --headless --scene World --seed "$SEED" --data-dir "$DATA" --script "$SCRIPT" --quit-after 17.8 \
  --screenshot "8.2:$OUT/sandbox-fancy.png" --screenshot "9.0:$OUT/sandbox-pause-menu.png" \
  --screenshot "12.6:$OUT/sandbox-insane.png" --screenshot "17.6:$OUT/sandbox-fast.png" > "$DATA/run.log" 2>&1 ||
  { cat "$DATA/run.log" >&2; exit 1; }
echo "sandbox-screenshots: written to $OUT"
