#!/bin/sh
# Real-window check: runs the game in an X server (Xvfb) and plays it with a real pointer and
# keyboard (xdotool):
#   1. answers the consent form of the first launch with Accept, as a user would: the form
#      covers the game and takes every press until it is answered; the answer lands in the
#      consent state file next to the preferences;
#   2. presses Play on the home screen the game opens on;
#   3. drags the level 1 snake's head up and across into its hole: the level is won and the
#      next level index is stored in the preferences (pointer press, drag and release through
#      SDL, the engine's input and the board);
#   4. after the next level has loaded, presses the right arrow: the index moves on again;
#   5. clicks the Freeze booster: its first-use flag lands in the preferences (a click through
#      the interface's event system);
#   6. ends the game with SIGTERM (SDL turns it into a quit) and checks the game's own
#      screenshot of its last frame is a 540x960 PNG.
# The pointer positions follow the layout of assets/Scenes/Home.json and Game.json and of the
# consent form
# (quillmoor/Sdk/ConsentForm.cpp) at 540x960, the board moved up by the test banner that the
# shipped advertising settings show once consent is answered, and the first level of
# assets/Levels.
# Usage: tests/platform/xvfb-check.sh [path/to/tanglehop] [output folder]
# Needs xvfb-run (xvfb, xauth) and xdotool; exits 77 (skipped) without them.
set -eu

GAME=${1:-build-platform/apps/tanglehop/tanglehop}
OUT=${2:-$(mktemp -d /tmp/tanglehop-xvfb.XXXXXX)}
mkdir -p "$OUT"
PREFS="$OUT/prefs.json"
CONSENT="$OUT/prefs.consent.json"
SHOT="$OUT/window.png"
rm -f "$PREFS" "$CONSENT" "$SHOT"

for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "xvfb-check: $tool is not installed" >&2; exit 77; }
done
[ -x "$GAME" ] || { echo "xvfb-check: $GAME is not an executable" >&2; exit 2; }

# Runs inside the X server.
cat > "$OUT/inside.sh" <<'INSIDE'
set -eu
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy
# A sanitizer build would fail on D-Bus's own connection buffer, which SDL leaves open on X11.
echo "leak:libdbus-1.so" > "$OUT/lsan.supp"
export LSAN_OPTIONS="suppressions=$OUT/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$GAME" --prefs "$PREFS" --screenshot "$SHOT" &
game=$!
trap 'kill -TERM $game 2>/dev/null && wait $game' EXIT
window=$(xdotool search --sync --onlyvisible --name "Tangle Hop" | head -1)
sleep 1

# Waits up to 10 s for a file (the preferences by default) to contain a pattern.
wait_for() {
    file=${2:-$PREFS}
    for _ in $(seq 100); do
        grep -q "$1" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "inside: timed out waiting for $1 in $file" >&2
    return 1
}
move() { xdotool mousemove --window "$window" --sync "$1" "$2"; sleep 0.08; }

# The consent form: the stand-in finds consent required (region EEA in its settings) and writes
# that down, and the form is up from the next frame. Its Accept button is centred at (373, 625).
wait_for '"required": *true' "$CONSENT"
sleep 0.3
for _ in $(seq 5); do
    move 373 625
    xdotool click 1
    sleep 0.5
    grep -q '"answer": *"accepted"' "$CONSENT" && break
done
wait_for '"answer": *"accepted"' "$CONSENT"

# The test banner comes once the module has started its providers, a moment after the answer.
sleep 1
# The home screen's Play button, centred 285 px below the top edge; the board follows.
move 270 285
xdotool click 1
sleep 1

# Level 1, above the test banner (42 px along the bottom edge): 6x8 cells of 59 px from
# (92, 199); the head at column 1 row 5, the hole at 4, 1.
move 181 525
xdotool mousedown 1
# The press must reach a frame of its own: a move in the same frame would move the pointer off
# the head before the board looks at where it went down.
sleep 0.3
for y in 495 465 435 405 375 345 315 288; do move 181 $y; done
for x in 210 240 270 300 330 359; do move $x 288; done
sleep 0.3
xdotool mouseup 1
wait_for '"TangleHop_CurrentLevel": *1'
# The win panel reloads the game scene after three seconds of game time; until the next board
# runs the key does nothing, so it is pressed again until the index moves on.
sleep 3.5
for _ in $(seq 20); do
    xdotool key --window "$window" Right
    sleep 0.5
    grep -q '"TangleHop_CurrentLevel": *2' "$PREFS" && break
done
wait_for '"TangleHop_CurrentLevel": *2'
sleep 1
move 108 823
xdotool click 1
wait_for '"BoosterSeen_Freeze"'
sleep 0.3
kill -TERM "$game"
wait "$game"
trap - EXIT
INSIDE

GAME=$GAME PREFS=$PREFS CONSENT=$CONSENT SHOT=$SHOT OUT=$OUT \
    xvfb-run -a -s "-screen 0 1080x1920x24" sh "$OUT/inside.sh" > "$OUT/game.log" 2>&1 || {
    echo "xvfb-check: the game failed under Xvfb; its output:" >&2
    cat "$OUT/game.log" >&2
    exit 1
}
# PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
size=$(od -An -tx1 -j16 -N8 "$SHOT" 2>/dev/null | tr -d ' \n')
[ "$size" = "0000021c000003c0" ] || {
    echo "xvfb-check: $SHOT is not a 540x960 PNG (header $size)" >&2
    exit 1
}
echo "xvfb-check: ok (consent accepted, drag won level 1, right arrow, Freeze click; $SHOT)"
