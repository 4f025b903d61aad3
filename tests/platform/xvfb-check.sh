#!/bin/sh
# Real-window check: runs the game in an X server (Xvfb), clicks the Freeze booster and drags
# across the board with a real pointer (xdotool), and checks that
#   - the click went through SDL, the engine's input and the interface to the button (the
#     booster's first-use flag lands in the fresh preferences file; the click point follows the
#     layout of assets/Scenes/Game.json),
#   - a real key press reached the board (the right arrow moves to the next level, which is
#     stored in the preferences),
#   - the game ran its frames and exited cleanly,
#   - the game's own screenshot of its last frame is a 540x960 PNG.
# Usage: tests/platform/xvfb-check.sh [path/to/tanglehop] [output folder]
# Needs xvfb-run (xvfb, xauth) and xdotool.
set -eu

GAME=${1:-build-platform/apps/tanglehop/tanglehop}
OUT=${2:-$(mktemp -d /tmp/tanglehop-xvfb.XXXXXX)}
mkdir -p "$OUT"
PREFS="$OUT/prefs.json"
SHOT="$OUT/window.png"
rm -f "$PREFS" "$SHOT"

for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "xvfb-check: $tool is not installed" >&2; exit 77; }
done
[ -x "$GAME" ] || { echo "xvfb-check: $GAME is not an executable" >&2; exit 2; }

# Runs inside the X server: start the game, drive the pointer, wait for it to finish.
cat > "$OUT/inside.sh" <<'INSIDE'
set -eu
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy
"$GAME" --frames 400 --prefs "$PREFS" --screenshot "$SHOT" &
game=$!
window=$(xdotool search --sync --onlyvisible --name "Tangle Hop" | head -1)
sleep 0.5
# The Freeze booster sits at the bottom left of the 540x960 layout.
xdotool mousemove --window "$window" --sync 108 865 click 1
sleep 0.3
# A press and drag over the board, then the release.
xdotool mousemove --window "$window" --sync 150 300 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" --sync $((150 + step * 30)) $((300 + step * 20))
done
xdotool mouseup 1
sleep 0.3
xdotool key --window "$window" Right
wait "$game"
INSIDE

GAME=$GAME PREFS=$PREFS SHOT=$SHOT \
    xvfb-run -a -s "-screen 0 1080x1920x24" sh "$OUT/inside.sh" > "$OUT/game.log" 2>&1 || {
    echo "xvfb-check: the game failed under Xvfb; see $OUT/game.log" >&2
    cat "$OUT/game.log" >&2
    exit 1
}

grep -q '"BoosterSeen_Freeze"' "$PREFS" 2>/dev/null || {
    echo "xvfb-check: the click on the Freeze booster did not reach the game ($PREFS)" >&2
    exit 1
}
grep -q '"TangleHop_CurrentLevel": *1' "$PREFS" || {
    echo "xvfb-check: the right arrow key did not move to the next level ($PREFS)" >&2
    exit 1
}
# PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
size=$(od -An -tx1 -j16 -N8 "$SHOT" 2>/dev/null | tr -d ' \n')
[ "$size" = "0000021c000003c0" ] || {
    echo "xvfb-check: $SHOT is not a 540x960 PNG (header $size)" >&2
    exit 1
}
echo "xvfb-check: ok ($SHOT)"
