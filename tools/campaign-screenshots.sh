#!/usr/bin/env bash
# Screenshots of the campaign: title, hub, story, level map, level 1, the win
# screen and the upgrade room, from one scripted headless run on a fresh data
# folder (the same path as the scripted campaign test), with a fixed seed so
# the drawn rewards come out the same each time.
#   [SEED=N] tools/campaign-screenshots.sh [OUTDIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
OUT=${1:-$ROOT/docs/screenshots}
SEED=${SEED:-1}
[ -x "$GAME" ] || { echo "campaign-screenshots: $GAME is not built (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
SCRIPT=$(mktemp)
trap 'rm -rf "$DATA" "$SCRIPT"' EXIT

# Keys 1-9 press the shown buttons in order; the click is level 1's icon on
# the map at 1280 x 720.
cat > "$SCRIPT" <<'SCRIPT_END'
0.5 key Alpha1 down
0.6 key Alpha1 up
5.0 key Alpha2 down
5.1 key Alpha2 up
5.5 key Alpha1 down
5.6 key Alpha1 up
6.0 key Alpha1 down
6.1 key Alpha1 up
6.5 key Alpha1 down
6.6 key Alpha1 up
7.0 key Alpha1 down
7.1 key Alpha1 up
7.5 key Alpha1 down
7.6 key Alpha1 up
8.5 click 352 252
9.0 key W down
16.0 key W up
16.5 key Alpha1 down
16.6 key Alpha1 up
18.0 key Alpha2 down
18.1 key Alpha2 up
23.0 key Alpha3 down
23.1 key Alpha3 up
24.0 key Alpha1 down
24.1 key Alpha1 up
SCRIPT_END
"$GAME" --headless --host sim --seed "$SEED" --data-dir "$DATA" --script "$SCRIPT" --quit-after 25.5 \
  --screenshot "0.4:$OUT/campaign-title.png" --screenshot "5.8:$OUT/campaign-story.png" \
  --screenshot "8.3:$OUT/campaign-map.png" --screenshot "10.5:$OUT/campaign-level.png" \
  --screenshot "17.5:$OUT/campaign-win.png" --screenshot "22.5:$OUT/campaign-hub.png" \
  --screenshot "25.0:$OUT/campaign-shop.png" > "$DATA/run.log" 2>&1 || {
  echo "campaign-screenshots: the run failed:" >&2
  tail -n 5 "$DATA/run.log" >&2
  exit 1
}
echo "campaign-screenshots: written to $OUT"
