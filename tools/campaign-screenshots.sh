#!/usr/bin/env bash
# Screenshots of the campaign: title, story, level map, level 1 and its pause
# panel from one scripted headless run on a fresh data folder (the path of
# the scripted campaign test), then level 3, the home, the upgrade room, the
# win and game-over screens each on a store prepared with blockhaven-tool.
# A fixed seed makes the drawn rewards come out the same each time.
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

TOOL=${BLOCKHAVEN_TOOL:-$(dirname "$GAME")/blockhaven-tool}

# Keys 1-9 press the shown buttons in order; the click is level 1's icon on
# the map at 1280 x 720. Level 1 is walked into for a second, then paused.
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
9.6 key W down
10.4 key W up
11.0 key P down
11.1 key P up
SCRIPT_END
"$GAME" --headless --host sim --seed "$SEED" --data-dir "$DATA" --script "$SCRIPT" --quit-after 11.6 \
  --screenshot "0.4:$OUT/campaign-title.png" --screenshot "5.8:$OUT/campaign-story.png" \
  --screenshot "8.3:$OUT/campaign-map.png" --screenshot "10.5:$OUT/campaign-level.png" \
  --screenshot "11.5:$OUT/campaign-pause.png" > "$DATA/run.log" 2>&1 || {
  echo "campaign-screenshots: the run failed:" >&2
  tail -n 5 "$DATA/run.log" >&2
  exit 1
}

# One scene at a time on a prepared store: KEY=VALUE:KIND pairs, a scene, an
# input script, when to take the picture, the file.
shot() {
  local prefs=$1 scene=$2 input=$3 at=$4 file=$5
  rm -rf "${DATA:?}"/*
  for kv in $prefs; do
    local key=${kv%%=*} rest=${kv#*=}
    "$TOOL" --data-dir "$DATA" prefs set "$key" "${rest%:*}" --as "${rest##*:}" > /dev/null
  done
  printf '%b' "$input" > "$SCRIPT"
  "$GAME" --headless --host sim --seed "$SEED" --data-dir "$DATA" --scene "$scene" --script "$SCRIPT" \
    --quit-after "$at.1" --screenshot "$at:$OUT/$file" > "$DATA/run.log" 2>&1 || {
    echo "campaign-screenshots: $scene failed:" >&2
    tail -n 5 "$DATA/run.log" >&2
    exit 1
  }
}
# Level 3 on the way to its first step (and levels 2 and 4); the home; the upgrade room with
# three characters owned and a refused unlock (the ninth shown button is
# character 4's); a won level; a lost one.
shot "" LV3 "0.5 key W down\n1.3 key W up\n" 2 campaign-level3.png
# The night course and the sky course, a few steps in.
shot "" LV2 "0.5 key W down\n1.1 key W up\n" 2 campaign-level2.png
shot "" LV4 "0.5 key W down\n1.1 key W up\n" 2 campaign-level4.png
shot "MONEY=2400:int" MyHome "" 1 campaign-hub.png
shot "SOUL=20000:int CharacterUnlock=3:int Character=2:int MONEY=2400:int" Shop \
  "0.8 key Alpha9 down\n0.9 key Alpha9 up\n" 1 campaign-shop.png
shot "LastWinLevel=1:int LastWinStars=2:int LastWinTimeLeft=27.5:float BestTimeLeft1=31.2:float PlayTime=50:int" Win \
  "" 3 campaign-win.png
shot "LastLossLevel=2:int LastLossTimeLeft=0:float BestTimeLeft2=14.2:float" GameOver "" 2 campaign-gameover.png
echo "campaign-screenshots: written to $OUT"
