#!/usr/bin/env bash
# Writes screenshots of the game without a display: the demo scene in its
# three graphics modes, then the scenes named on the command line (default:
# Title and World, where the build has them).
#   tools/screenshots.sh [OUTDIR] [SCENE ...]      (./dev screenshots runs it)
# Needs a built game (build/src/app/blockhaven, or $BLOCKHAVEN).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GAME=${BLOCKHAVEN:-$ROOT/build/src/app/blockhaven}
OUT=${1:-$ROOT/build/screenshots}
shift || true
[ -x "$GAME" ] || { echo "screenshots: $GAME is not built (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
SCRIPT=$(mktemp)
trap 'rm -rf "$DATA" "$SCRIPT"' EXIT

# The demo's mode button (bottom left) cycles Fancy -> Insane -> Fast.
cat > "$SCRIPT" <<'SCRIPT_END'
0.6 click 140 52
1.1 click 140 52
SCRIPT_END
"$GAME" --headless --scene Demo --data-dir "$DATA" --script "$SCRIPT" --quit-after 1.6 \
  --screenshot "0.5:$OUT/demo-fancy.png" --screenshot "1.0:$OUT/demo-insane.png" \
  --screenshot "1.5:$OUT/demo-fast.png"

scenes=("$@")
[ ${#scenes[@]} -eq 0 ] && scenes=(Title World)
for scene in "${scenes[@]}"; do
  # The sandbox needs its generation chain (about eight seconds of game time).
  at=3
  [ "$scene" = World ] && at=9
  if ! "$GAME" --headless --scene "$scene" --data-dir "$DATA" --quit-after "$at.1" \
      --screenshot "$at:$OUT/$scene.png" > "$OUT/$scene.log" 2>&1; then
    echo "screenshots: $scene skipped ($(tail -n 1 "$OUT/$scene.log"))"
  fi
done
# The campaign's own scripted run: title, story, map, a level, win, hub, shop.
if [ -x "$ROOT/tools/campaign-screenshots.sh" ]; then
  BLOCKHAVEN="$GAME" "$ROOT/tools/campaign-screenshots.sh" "$OUT" || echo "screenshots: campaign skipped"
fi
echo "screenshots: written to $OUT"
ls -1 "$OUT"
