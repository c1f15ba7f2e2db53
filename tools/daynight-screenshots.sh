#!/usr/bin/env bash
# Screenshots of the sandbox's day: noon, dusk and night over the same saved
# world (its time of day written beside its save before each run), and a
# cave: a shaft dug down and a tunnel along, lit by the lantern alone.
#   tools/daynight-screenshots.sh [OUTDIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
TOOL=${BLOCKHAVEN_TOOL:-$(dirname "$GAME")/blockhaven-tool}
OUT=${1:-$ROOT/docs/screenshots}
[ -x "$GAME" ] && [ -x "$TOOL" ] || { echo "daynight-screenshots: build the game and the tool first (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
"$TOOL" world gen --seed 1 --width 16 --height 4 --out "$DATA/general.data" > /dev/null
cp "$DATA/general.data" "$DATA/fresh.data"

# A saved world starts its chunks three seconds in and stands the player on
# the ground at about five; the sky waits for that before its clock runs.
shot() {  # NAME DAY-FRACTION [SCRIPT]
  cp "$DATA/fresh.data" "$DATA/general.data"
  printf 'dayFraction %s\n' "$2" > "$DATA/time-of-day"
  local script=()
  [ -n "${3:-}" ] && script=(--script "$3")
  "$GAME" --headless --scene World --seed 1 --data-dir "$DATA" "${script[@]}" --set video.showFps=off \
    --quit-after "${4:-11.2}" --screenshot "${5:-11}:$OUT/$1.png" > "$DATA/run.log" 2>&1 ||
    { cat "$DATA/run.log" >&2; exit 1; }
}

# Night: turned left and up towards the moon and the stars.
cat > "$DATA/night.script" <<'SCRIPT_END'
9.0 axis Mouse X -0.1
9.0 axis Mouse Y 0.125
9.6 axis Mouse X off
9.66 axis Mouse Y off
SCRIPT_END

# The cave: look straight down and dig the floor away fourteen times, then
# look ahead and dig a tunnel five blocks long, walking in, and step back.
{
  echo "5.0 axis Mouse Y -1"
  echo "5.3 axis Mouse Y off"
  t=550
  for _ in $(seq 14); do
    printf '%d.%02d mouse 0 down\n%d.%02d mouse 0 up\n' $((t / 100)) $((t % 100)) $(((t + 5) / 100)) $(((t + 5) % 100))
    t=$((t + 45))
  done
  echo "12.0 axis Mouse Y 1"
  echo "12.22 axis Mouse Y off"
  t=1250
  for _ in $(seq 5); do
    for e in "0 mouse 0 down" "5 mouse 0 up" "10 axis Mouse Y -0.5" "20 axis Mouse Y off" "30 mouse 0 down" \
      "35 mouse 0 up" "40 axis Mouse Y 0.5" "50 axis Mouse Y off" "60 axis Vertical 1" "80 axis Vertical off"; do
      set -- $e
      printf '%d.%02d %s\n' $(((t + $1) / 100)) $(((t + $1) % 100)) "${e#* }"
    done
    t=$((t + 100))
  done
  echo "17.6 axis Vertical -1"
  echo "18.2 axis Vertical off"
} > "$DATA/cave.script"

shot sandbox-noon 0.5
shot sandbox-dusk 0.74
shot sandbox-night 0.9 "$DATA/night.script"
shot sandbox-cave 0.5 "$DATA/cave.script" 19.2 19
echo "daynight-screenshots: written to $OUT"
